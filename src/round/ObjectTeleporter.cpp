/*
 * Moves an object by setting its position. The other Teleport() overloads end in the one that
 * takes a plain position, which starts Transition() as a routine on the singleton. For a channel,
 * GetDestination() looks for an exit with the same tag; if there is none, it logs a warning and
 * the object stays where it is.
 */
#include "round/ObjectTeleporter.h"

#include "platform/Log.h"
#include "round/SceneTransitionDestination.h"

TWINKISS_COMPONENT(ObjectTeleporter);

void ObjectTeleporter::Awake() { SingleModeWhenAwake(); }

SceneTransitionDestination* ObjectTeleporter::GetDestination(ResourceCtrl::EtransitionTag destinationTag) {
    // If several exits share a channel, the first one found is used.
    for (auto* d : Scene::Current().FindObjectsOfType<SceneTransitionDestination>())
        if (d->DestinationTag() == destinationTag) return d;
    Log::Warning(std::string("No entrance was found with the ") + ChannelName(destinationTag) + " tag.");
    return nullptr;
}

void ObjectTeleporter::Teleport(GameObject* obj, ResourceCtrl::EtransitionTag originTag) {
    if (auto* exit = GetDestination(originTag)) Teleport(obj, exit->gameObject->Position());
}

void ObjectTeleporter::Teleport(GameObject* obj, GameObject* destination) {
    if (destination) Teleport(obj, destination->Position());
}

void ObjectTeleporter::Teleport(GameObject* obj, Vec3 destinationPosition) {
    if (!obj) return;
    ObjectTeleporter* self = Instance();
    self->StartRoutine("Transition", self->Transition(ObjectRef(obj), destinationPosition));
}

void ObjectTeleporter::Teleport(GameObject* obj, Vec3 destinationPosition, Vec3 addMove) {
    Teleport(obj, destinationPosition + addMove);
}

Routine ObjectTeleporter::Transition(ObjectRef obj, Vec3 destinationPosition) {
    transitioning = true;
    // The move comes before the first co_await, so it does not wait for the next frame once the
    // routine runs.
    if (GameObject* o = obj.Get()) o->SetPosition(destinationPosition);
    transitioning = false;
    co_await NextFrame();
}

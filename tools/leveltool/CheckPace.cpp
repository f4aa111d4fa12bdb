// A level the game cannot play at speed: every moving piece is simulated each step,
// and pieces piled on one another touch in every pair, so the cost grows with their
// number and faster where they overlap. The shipped levels move at most a dozen.
#include "LevelTools.h"

#include "platform/Physics.h"
#include "platform/Scene.h"

namespace leveltool {

std::vector<std::string> CheckPace(const std::vector<GameObject*>& pieces, const std::string& name) {
    int moving = 0;
    for (GameObject* piece : pieces)
        if (auto* body = piece->GetComponent<Rigidbody2D>(); body && body->Type() != BodyType::Static) ++moving;
    if (moving <= MAX_MOVING_PIECES) return {};
    return {name + ": " + std::to_string(moving) + " moving pieces, more than the " +
            std::to_string(MAX_MOVING_PIECES) + " the game plays at full speed on a phone"};
}

} // namespace leveltool

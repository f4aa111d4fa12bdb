#include "screens/LanguageChoice.h"

#include "platform/Lang.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "progress/PlayerData.h"
#include "screens/UIController.h"

TWINKISS_COMPONENT(LanguageChoice);

void LanguageChoice::Awake() {
    GameObject* o = gameObject->FindChild("LanguageButtonText");
    label = o ? o->GetComponent<Text>() : nullptr;
    if (!label) Log::Error("LanguageChoice: " + Name() + " has no LanguageButtonText to show the language in");
}

void LanguageChoice::Update() {
    // Each language's own name, whichever is spoken (a name is never translated).
    int i = Lang::IndexOf(Lang::Current());
    if (label && i >= 0) label->SetText(Lang::Languages()[size_t(i)].name);
}

void LanguageChoice::NextLanguage() {
    const auto& all = Lang::Languages();
    int i = Lang::IndexOf(Lang::Current());
    Choose(all[size_t(i + 1) % all.size()].code);
}

bool LanguageChoice::Choose(const std::string& code) {
    int i = Lang::IndexOf(code);
    if (i < 0 || !Lang::Set(code)) return false;
    PlayerData::SetChosenLanguage(i + 1);
    Log::Info("settings: language " + code);
    // Texts made in code are made again in the new language; the scene's follow by themselves.
    if (UIController* ui = UIController::Existing()) ui->ChangeLevelText();
    return true;
}

void LanguageChoice::ApplyStored() {
    int stored = PlayerData::ChosenLanguage();
    const auto& all = Lang::Languages();
    if (Lang::FixedByCommandLine() || stored < 1 || size_t(stored) > all.size()) return;
    Lang::Set(all[size_t(stored - 1)].code);
}

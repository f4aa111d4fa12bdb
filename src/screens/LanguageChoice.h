#pragma once
// The language button of the settings panel: it shows the language spoken, in its
// own name, and a tap moves to the next one, applied at once and stored with the
// progress. The stored choice is applied as the screens start.
#include "platform/Behaviour.h"

class Text;

class LanguageChoice : public Behaviour {
  public:
    const char* TypeName() const override { return "LanguageChoice"; }
    TWINKISS_METHODS(LanguageChoice, "NextLanguage", &LanguageChoice::NextLanguage)
    void Awake() override;
    void Update() override;
    void NextLanguage();
    // Speaks `code` now (a stored choice, a tap, a script) and stores it; false for a code
    // the game does not have.
    static bool Choose(const std::string& code);
    // At start: the stored choice, unless --lang said otherwise.
    static void ApplyStored();

  private:
    Text* label = nullptr;
};

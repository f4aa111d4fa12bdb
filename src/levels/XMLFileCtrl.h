#pragma once
// Reads the level file once at start-up and builds one level at a time from
// it: every entry becomes a copy of its object template under the level root.
#include "core/ResourceCtrl.h"
#include "core/Singleton.h"

namespace pugi {
class xml_node;
}

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class XMLFileCtrl : public Singleton<XMLFileCtrl> {
  public:
    TWINKISS_SINGLETON_NAME(XMLFileCtrl)

    static constexpr int LEVEL_MAX = 90;

    bool resetXml = false;
    ObjectRef parentLevel;
    // Members of the authored level groups: nullopt for a group without members,
    // an empty list where no group exists.
    std::vector<std::optional<std::vector<ObjectRef>>> levelObj;

    void Awake() override;
    void Start() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;

    void LoadLevelDataXml(int levelNum);
    // Builds a level given as one level element's XML (a shared or edited level) in
    // place of the current one; false with the first data error, where the build stopped.
    // `built` gets the new objects (the old ones go at the frame's end).
    bool BuildLevelText(std::string_view xmlText, std::string& error, std::vector<GameObject*>* built = nullptr);
    void DestroyAllChildren();
    void GetLevelObjArray();
    Routine LoadLevelXml();

    // The level file (Resources::LevelFile: the assets folder's LevelDataDoc.xml
    // unless set). A controller reads it when created unless a level file is already
    // parsed; setting a path here also drops the parsed one.
    static void SetLevelFilePath(const std::string& path);
    static std::string LevelFilePath();
    // True once a level file has been parsed without error.
    static bool IsLevelFileLoaded();
    // Parses level file text directly (tests and tools); false with an error line on bad XML.
    static bool ParseLevelText(std::string_view xmlText, const std::string& sourceName = "level text");

    // Format of the file.
    static ResourceCtrl::EtransitionTag SetTransitionTag(const std::string& tag);
    static std::string Vector3ToString(Vec3 vec);
    static std::string QuaternionToString(Quat qua);
    // The channel a built teleport carries; prefabText is the entry's "prefab" text.
    static ResourceCtrl::EtransitionTag GetTransitionTag(const std::string& prefabText, GameObject* obj);
    static bool GetMachineTransitionTag(const std::string& prefabText, GameObject* obj, std::string& tag);

    // Number rules: numbers separated by single commas, at least `count` of them.
    static bool ParseNumbers(std::string_view text, int count, float* out);
    static bool ParseInteger(std::string_view text, int& out);
    // "EmojBoy 3" -> "EmojBoy".
    static std::string TemplateName(std::string_view prefabText);

    TWINKISS_METHODS(XMLFileCtrl, "LoadLevelDataXml", &XMLFileCtrl::LoadLevelDataXml, "DestroyAllChildren",
                     &XMLFileCtrl::DestroyAllChildren, "LoadLevelXml", &XMLFileCtrl::LoadLevelXml)

    struct Document;

  private:
    static std::unique_ptr<Document> xmlDoc;
    // A piece's settings from its entry's extra elements; false with the reason when refused.
    static bool ApplyPieceSettings(const pugi::xml_node& entry, GameObject* obj, std::string& why);
    // The entries of one level element under the level root; each data error goes to
    // `report`, and the build stops at it.
    void BuildEntries(const pugi::xml_node& levelNode, const std::string& level,
                      const std::function<void(const std::string&)>& report,
                      std::vector<GameObject*>* built = nullptr);
};

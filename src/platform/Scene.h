#pragma once
// Scenes by name. A scene is a builder that fills a fresh root node (900 x 1600).
// Loads are queued and take effect between frames: a plain load at the end of
// the frame that asked for it, a background load one frame later (it reports
// done from then on). A Single load replaces every scene; objects moved to the
// persistent root with DontDestroyOnLoad survive.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Signal.h"

namespace qv {

class Engine;
class Node;

enum class LoadMode { Single, Additive };

struct SceneLoad {
    std::string name;
    bool isDone = false;
};

class SceneManager {
public:
    using Builder = std::function<void(Node& root)>;

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void Register(const std::string& name, Builder builder);
    bool Has(const std::string& name) const { return builders_.count(name) > 0; }

    // Unknown names log and return an op that never completes.
    std::shared_ptr<SceneLoad> LoadScene(const std::string& name, LoadMode mode = LoadMode::Single);
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name, LoadMode mode = LoadMode::Single);

    bool IsLoaded(const std::string& name) const;
    const std::string& ActiveScene() const { return active_; }
    Node* SceneRoot(const std::string& name) const;

    // Moves a top-level object of a scene to the persistent root, keeping its layout.
    void DontDestroyOnLoad(Node& node);
    Node& Persistent() { return *persistent_; }

    // Scene roots in load order, then the persistent root.
    std::vector<Node*> Roots() const;
    // The same roots in the same order, without making a list (lookups and
    // hit tests run many times a frame); fn must not load or unload a scene.
    template <class Fn> void ForEachRoot(Fn&& fn) const {
        for (const auto& s : scenes_) fn(*s.root);
        fn(*persistent_);
    }

    Signal<const std::string&, const std::string&> activeSceneChanged;  // (from, to)
    Signal<const std::string&> sceneLoaded;
    Signal<const std::string&> sceneUnloaded;

    // Applies due loads. Called by the engine between frames.
    void ApplyPending();

private:
    struct Pending {
        std::shared_ptr<SceneLoad> op;
        LoadMode mode;
        int framesLeft;
    };
    struct Loaded {
        std::string name;
        std::unique_ptr<Node> root;
    };
    std::shared_ptr<SceneLoad> Queue(const std::string& name, LoadMode mode, int frames);
    void Apply(Pending& p);

    Engine& engine_;
    std::map<std::string, Builder> builders_;
    std::vector<Pending> pending_;
    std::vector<Loaded> scenes_;
    std::unique_ptr<Node> persistent_;
    std::string active_;
};

}  // namespace qv

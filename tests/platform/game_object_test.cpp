/*
 * Checks the object tree, component hooks, templates, scene loading, singletons and the split
 * between runs by driving a real Engine. Objects are created into the current Engine, so each test
 * makes one first, and anything a component refers to is declared before it and outlives it. Test
 * components write what happens to them into lists or counters, and the tests compare these with
 * the exact order expected. Removal and scene changes asked for inside a frame take effect at its
 * end, so calls to frame separate the request from the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/analytics.h"
#include "platform/content_manifest.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/object_template.h"
#include "platform/random.h"
#include "platform/scene_manager.h"
#include "platform/singleton.h"
#include "platform/ui/immediate_gui.h"
#include "tests/support/temp_folder.h"

namespace {

using hx::Engine;
using hx::GameObject;

// Carries a number so that a search can show which of several components it found.
struct Marker : hx::Component {
    int value = 0;
};
struct Other : hx::Component {};

// Logs each hook as the object's name and the event, such as "child.enable". It keeps a reference
// to the list, which therefore has to live longer than the component.
struct Hooks : hx::Component {
    std::vector<std::string>& out;
    explicit Hooks(std::vector<std::string>& o) : out(o) {}
    void onEnable() override { out.push_back(name() + ".enable"); }
    void onDisable() override { out.push_back(name() + ".disable"); }
    void onDestroy() override { out.push_back(name() + ".destroy"); }
};

TEST(GameObject, ActiveInHierarchyFollowsTheParentsAndCallsEnableHooks) {
    std::vector<std::string> out;  // outlives the engine, whose end runs the leaving hooks
    Engine engine;
    auto& root = GameObject::create("root");
    auto& child = GameObject::create("child", &root);
    // The object is active, so adding the component already logs the first "child.enable".
    child.addComponent<Hooks>(out);
    // Switching off the parent logs "child.disable", although the child's own flag stays on.
    root.setActive(false);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    // The child is already inactive through its parent, so this changes only its flag and logs no
    // second disable.
    child.setActive(false);
    root.setActive(true);  // the child stays off by its own flag
    EXPECT_FALSE(child.activeInHierarchy());
    child.setActive(true);
    // Hooks follow the effective state: adding the component and four switches give three entries,
    // since two of the switches did not change it.
    EXPECT_EQ(out, (std::vector<std::string>{"child.enable", "child.disable", "child.enable"}));
}

TEST(GameObject, FindsObjectsAndComponentsInHierarchyOrder) {
    Engine engine;
    auto& root = GameObject::create("root");
    auto& a = GameObject::create("a", &root);
    auto& a1 = GameObject::create("a1", &a);
    auto& b = GameObject::create("b", &root);
    // The values follow the expected depth-first order: a1 lies below a, the first child, and so
    // comes before b.
    a1.addComponent<Marker>().value = 1;
    b.addComponent<Marker>().value = 2;
    // This makes a1 inactive as well, so searches that leave out inactive objects pass over it and
    // reach b.
    a.setActive(false);

    EXPECT_EQ(GameObject::find("a1"), nullptr);
    EXPECT_EQ(GameObject::find("a1", true), &a1);
    EXPECT_EQ(root.getComponentInChildren<Marker>()->value, 2);
    EXPECT_EQ(root.getComponentInChildren<Marker>(true)->value, 1);
    auto all = root.getComponentsInChildren<Marker>(true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->value, 1);
    EXPECT_EQ(all[1]->value, 2);
    root.addComponent<Other>();
    EXPECT_NE(a1.getComponentInParent<Other>(), nullptr);
    // The upward search begins at the object itself, so a1 finds its own Marker before looking at
    // a or root. It also works from an object that is inactive.
    EXPECT_EQ(a1.getComponentInParent<Marker>(), a1.getComponent<Marker>());
}

TEST(GameObject, WorldTransformFollowsParents) {
    Engine engine;
    auto& root = GameObject::create("root");
    root.transform().setLocalPosition({10.f, 0.f, 0.f});
    root.transform().setLocalScale({2.f, 2.f, 1.f});
    root.transform().setLocalRotationZ(90.f);
    auto& child = GameObject::create("child", &root);
    child.transform().setLocalPosition({1.f, 0.f, 0.f});
    // The parent applies scale, then rotation, then position: (1, 0) becomes (2, 0), turned by 90
    // degrees (0, 2), and moved by 10 it is (10, 2).
    hx::Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 10.f, 1e-5);
    EXPECT_NEAR(p.y, 2.f, 1e-5);
    // Going back from the child's own world position must give its origin, (0, 0).
    hx::Vec3 back = child.transform().inverseTransformPoint(p);
    EXPECT_NEAR(back.x, 0.f, 1e-5);
    EXPECT_NEAR(back.y, 0.f, 1e-5);
    // The world position is turned back into a local one: (10, 4) less the parent's (10, 0) is (0,
    // 4), turned back by 90 degrees (4, 0), and divided by the scale 2 it is (2, 0).
    child.transform().setPosition({10.f, 4.f, 0.f});
    EXPECT_NEAR(child.transform().localPosition().x, 2.f, 1e-5);
    EXPECT_EQ(child.transform().lossyScale(), (hx::Vec3{2.f, 2.f, 1.f}));
}

// Objects moving in and out of a crowded parent (the preview pool's copies and a puzzle's blocks) in any
// order: every move takes the right object and the others keep their order.
TEST(GameObject, MovesInAndOutOfACrowdedParentKeepTheOthersInOrder) {
    Engine engine;
    auto& level = GameObject::create("level");
    auto& pool = GameObject::create("pool");
    // A plain list that repeats each move by simple means and serves as the model for the real
    // child order: arrivals go to the end, and departures close the gap.
    std::vector<GameObject*> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(&GameObject::create("block" + std::to_string(i), &level));
    std::vector<GameObject*> previews;
    for (int i = 0; i < 20; ++i) previews.push_back(&GameObject::create("preview" + std::to_string(i), &pool));
    auto childrenOf = [](const GameObject& o) {
        std::vector<GameObject*> out;
        for (std::size_t i = 0; i < o.childCount(); ++i) out.push_back(o.child(i));
        return out;
    };
    // A fixed seed makes the same moves on each run, so a failing round can be repeated.
    hx::Random::seed(7);
    for (int round = 0; round < 200; ++round) {
        // The draw is used directly as an index into 20 previews, so it relies on the upper bound
        // being left out.
        GameObject* p = previews[static_cast<std::size_t>(hx::Random::range(0, 20))];
        if (p->parent() == &pool) {
            p->setParent(&level);
            expected.push_back(p);
        } else {
            // A preview outside the pool is always in the level, so the search below finds it.
            // This holds because the step that detaches objects for good never picks a preview.
            p->setParent(&pool);
            expected.erase(std::find(expected.begin(), expected.end(), p));
        }
        if (round % 50 == 49) {  // a block leaves for good now and then
            // Rounds 49, 99, 149 and 199 give the indices 0, 1, 2 and 3. Previews are only added
            // at the end and at least 36 of the 40 blocks stay in front of them, so the object
            // taken is always a block.
            GameObject* b = expected[static_cast<std::size_t>(round) % 7];
            b->setParent(nullptr);
            expected.erase(std::find(expected.begin(), expected.end(), b));
        }
        // Compared after each move, so the first wrong step is reported with its round instead of
        // a mixed-up final state.
        ASSERT_EQ(childrenOf(level), expected) << "after move " << round;
        for (GameObject* c : expected) ASSERT_EQ(c->parent(), &level);
    }
    std::size_t inPool = 0;
    for (GameObject* p : previews) inPool += p->parent() == &pool;
    EXPECT_EQ(pool.childCount(), inPool);
}

TEST(GameObject, DestroyNowRemovesTheTreeAtOnceAndLeavesRefsEmpty) {
    std::vector<std::string> out;  // outlives the engine, whose end runs the leaving hooks
    Engine engine;
    auto& root = GameObject::create("root");
    root.addComponent<Hooks>(out);
    auto& child = GameObject::create("kid", &root);
    // These references become empty when their target is destroyed, so they can still be asked
    // after the tree is gone, unlike the plain references root and child.
    hx::Ref<Hooks> ref(&child.addComponent<Hooks>(out));
    hx::Ref<GameObject> childRef(&child);
    hx::destroyImmediate(root);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(GameObject::find("kid", true), nullptr);
    // The parent's disable and destroy hooks both run before the child's.
    EXPECT_EQ(out, (std::vector<std::string>{"root.enable", "kid.enable", "root.disable", "root.destroy", "kid.disable",
                                             "kid.destroy"}));
}

struct Counter : hx::Component {
    int& updates;
    explicit Counter(int& u) : updates(u) {}
    void update() override { ++updates; }
};

// Asks for the removal once and then forgets the pointer, which would point to a destroyed object
// in the next frame.
struct DestroysOtherAtEndOfFrame : hx::Component {
    GameObject* victim = nullptr;
    void update() override {
        if (victim) hx::destroy(*victim);
        victim = nullptr;
    }
};

TEST(GameObject, DestroyAtEndOfFrameLetsTheFrameFinishFirst) {
    Engine engine;
    int updates = 0;
    // The killer is made before the victim and so updates first. The victim's counter can reach 1
    // only if the removal really waits for the end of the frame.
    auto& killer = GameObject::create("killer").addComponent<DestroysOtherAtEndOfFrame>();
    auto& victim = GameObject::create("victim");
    victim.addComponent<Counter>(updates);
    killer.victim = &victim;
    engine.frame(0.1);
    EXPECT_EQ(updates, 1);  // it still ran in the frame that asked for its removal
    EXPECT_EQ(GameObject::find("victim"), nullptr);
    engine.frame(0.1);
    EXPECT_EQ(updates, 1);
}

// Logs its object's name on each update, so the list shows the order in which components were
// stepped.
struct Steps : hx::Component {
    std::vector<std::string>& out;
    explicit Steps(std::vector<std::string>& o) : out(o) {}
    void update() override { out.push_back(name()); }
};

// Old and young components destroyed in one frame, alone, with their object or with their object's
// parent, all leave the engine's lists at the end of it; the others keep stepping in creation order.
TEST(GameObject, WhatDiesInAFrameLeavesTheEnginesListsAndTheRestKeepTheirOrder) {
    std::vector<std::string> out;
    Engine engine;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 8; ++i) {
        objects.push_back(&GameObject::create("o" + std::to_string(i)));
        objects.back()->addComponent<Steps>(out);
    }
    // The kid hangs below o5, so destroying o5 later has to take this component out of the lists
    // as well.
    GameObject::create("kid", objects[5]).addComponent<Steps>(out);
    auto& killer = GameObject::create("killer").addComponent<DestroysOtherAtEndOfFrame>();
    // Gives o7 two components of very different age. The second "o7" comes after "kid" in the log,
    // which shows that the order follows the components' creation and not their objects.
    objects[7]->addComponent<Steps>(out);  // the youngest, on an object that stays
    engine.frame(0.1);
    EXPECT_EQ(out, (std::vector<std::string>{"o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7", "kid", "o7"}));

    // The object o6 itself stays; only its component leaves, so "o6" is missing from the log from
    // here on.
    hx::destroyImmediate(*objects[6]->getComponent<Steps>());  // a component alone
    hx::destroyImmediate(*objects[1]);                         // one of the oldest, with its object
    killer.victim = objects[5];                                // a parent and its child, at the frame's end
    // Asked for between frames, this removal still waits for the end of the next one, so the
    // component steps once more and gives the last "o7" below.
    hx::destroy(*objects[7]->getComponents<Steps>().back());   // the youngest, at the frame's end
    out.clear();
    engine.frame(0.1);
    EXPECT_EQ(out, (std::vector<std::string>{"o0", "o2", "o3", "o4", "o5", "o7", "kid", "o7"}));

    out.clear();
    engine.frame(0.1);
    EXPECT_EQ(out, (std::vector<std::string>{"o0", "o2", "o3", "o4", "o7"}));
    // Looks at the engine's list itself, because a dead entry that is merely skipped would not
    // show in the log. The killer appears here since it never logs its updates.
    std::vector<std::string> listed;
    for (hx::Component* c : engine.components()) listed.push_back(c->name());
    EXPECT_EQ(listed, (std::vector<std::string>{"o0", "o2", "o3", "o4", "o7", "killer"}));
}

TEST(ObjectTemplate, EveryCopyStartsFreshAndHooksSeeTheWholeCopy) {
    Engine engine;
    struct FindsChild : hx::Component {
        bool sawChild = false;
        // The template adds "inner" after this component, so the child can be seen only if the
        // hook waits until the whole copy is built.
        void onCreate() override { sawChild = gameObject().findChild("inner") != nullptr; }
    };
    // The function builds the tree anew for each copy. That is why the 99 written into the first
    // copy does not show in the second.
    hx::ObjectTemplate puzzle("7", [](GameObject& root) {
        root.addComponent<FindsChild>();
        GameObject::create("inner", &root).addComponent<Marker>();
    });
    auto& first = puzzle.instantiate();
    first.getComponentInChildren<Marker>()->value = 99;
    EXPECT_TRUE(first.getComponent<FindsChild>()->sawChild);
    hx::destroyImmediate(first);
    auto& second = puzzle.instantiate({1.f, 2.f, 0.f}, 0.f);
    EXPECT_EQ(second.name(), "7");
    EXPECT_EQ(second.getComponentInChildren<Marker>()->value, 0);
    EXPECT_EQ(second.transform().position(), (hx::Vec3{1.f, 2.f, 0.f}));
}

// A gate that says no holds the load: the scene showing goes on, frame after frame, and the load
// happens at the end of the first frame after the gate opens (a later load asked meanwhile wins).
TEST(SceneManager, AClosedGateHoldsTheLoadUntilItOpens) {
    Engine engine;
    bool open = false;
    std::vector<std::string> asked;
    engine.scenes().registerScene("Menu", [] { GameObject::create("MenuManager"); });
    engine.scenes().registerScene("MainScene", [] { GameObject::create("GameManager"); });
    // The gate logs each question and reads the flag by reference, so the test can open it later
    // without setting a new gate.
    engine.scenes().setLoadGate([&](const std::string& name) {
        asked.push_back(name);
        return open || name == "Menu";
    });
    engine.scenes().loadScene("Menu");
    EXPECT_EQ(engine.scenes().activeSceneName(), "Menu");
    engine.scenes().loadScene("MainScene");  // outside a frame, but held
    EXPECT_EQ(engine.scenes().activeSceneName(), "Menu");
    engine.frame(0.1);
    engine.frame(0.1);
    EXPECT_NE(GameObject::find("MenuManager"), nullptr);
    EXPECT_EQ(engine.scenes().pendingScene(), "MainScene");
    open = true;
    engine.frame(0.1);
    EXPECT_EQ(engine.scenes().activeSceneName(), "MainScene");
    EXPECT_NE(GameObject::find("GameManager"), nullptr);
    EXPECT_EQ(GameObject::find("MenuManager"), nullptr);
    EXPECT_TRUE(engine.scenes().pendingScene().empty());
    // MainScene is asked about four times: once by the call itself and once for each of the three
    // frames, the last of which finds the gate open.
    EXPECT_EQ(asked, (std::vector<std::string>{"Menu", "MainScene", "MainScene", "MainScene", "MainScene"}));
}

TEST(SceneManager, LoadingASceneKeepsOnlyTheSurvivors) {
    Engine engine;
    engine.scenes().registerScene("Menu", [] { GameObject::create("MenuManager"); });
    engine.scenes().registerScene("MainScene", [] { GameObject::create("GameManager"); });
    engine.scenes().loadScene("Menu");
    // Created after Menu was loaded, so without this mark it would be removed together with the
    // menu's objects.
    GameObject::create("keeper").setDontDestroyOnLoad();
    EXPECT_NE(GameObject::find("MenuManager"), nullptr);

    // The load would destroy the very object whose update is running, so it has to wait until the
    // frame's updates are done.
    struct Loader : hx::Component {
        void update() override { hx::Engine::current().scenes().loadScene("MainScene"); }
    };
    GameObject::find("MenuManager")->addComponent<Loader>();
    engine.frame(0.1);  // asked during the frame, carried out at its end
    EXPECT_EQ(GameObject::find("MenuManager"), nullptr);
    EXPECT_NE(GameObject::find("GameManager"), nullptr);
    EXPECT_NE(GameObject::find("keeper"), nullptr);
    EXPECT_EQ(engine.scenes().activeSceneName(), "MainScene");
}

struct Global : hx::Singleton<Global> {
    int value = 0;
};

TEST(Singleton, MakesOneSurvivingInstanceAndNoneAfterItIsDestroyed) {
    Engine engine;
    Global* g = Global::Instance();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->gameObject().name(), "Global (Singleton)");
    EXPECT_TRUE(g->gameObject().survivesSceneLoad());
    EXPECT_EQ(Global::Instance(), g);

    std::vector<hx::LogMessage> warnings;
    // The receiver writes into a local list. It is removed before the ASSERT on the count, which
    // may leave the test early and would otherwise leave a receiver pointing at a dead list.
    auto id = hx::Log::addReceiver([&](const hx::LogMessage& m) {
        if (m.type == hx::LogType::Warning) warnings.push_back(m);
    });
    hx::destroyImmediate(g->gameObject());
    // This call also produces the single warning checked below.
    EXPECT_EQ(Global::Instance(), nullptr);
    hx::Log::removeReceiver(id);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "[Singleton] Instance 'Global' already destroyed. Returning null.");
}

TEST(Singleton, UsesAnExistingInstanceUnchanged) {
    Engine engine;  // a new application: the holder starts over
    auto& placed = GameObject::create("placed").addComponent<Global>();
    EXPECT_EQ(Global::Instance(), &placed);
    // An instance placed by hand is taken as it is; only one that the singleton makes itself is
    // marked to survive scene loads.
    EXPECT_FALSE(placed.gameObject().survivesSceneLoad());
}

}  // namespace

namespace {

TEST(Engine, AFreshEngineIsAFreshGame) {
    std::vector<int> firstDraws;
    {
        Engine engine;
        Global::Instance()->value = 7;
        hx::destroyImmediate(Global::Instance()->gameObject());
        EXPECT_EQ(Global::Instance(), nullptr);  // gone for the rest of this run
        hx::Random::seed(5);
        for (int i = 0; i < 4; ++i) firstDraws.push_back(hx::Random::range(0, 1000000));
    }
    Engine engine;
    Global* g = Global::Instance();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->value, 0);
    hx::Random::seed(5);
    std::vector<int> draws;
    // Half of the four numbers are drawn before the inner run and half after it. They equal the
    // first run's four only if the seeding and the draw inside leave this run's generator alone.
    for (int i = 0; i < 2; ++i) draws.push_back(hx::Random::range(0, 1000000));
    {
        Engine inner;  // a run inside a run (as a test may make) keeps its own holder and draws
        EXPECT_NE(Global::Instance(), g);
        hx::Random::seed(6);
        hx::Random::range(0, 10);
    }
    EXPECT_EQ(Global::Instance(), g);
    for (int i = 0; i < 2; ++i) draws.push_back(hx::Random::range(0, 1000000));
    EXPECT_EQ(draws, firstDraws);
}

// What a run sets in the engine's services (pictures named in code, a label waiting for the drawing
// step, the phone analytics start, the write failure point and the hook after every write) is that
// run's: neither a run inside it nor the next run sees it, and the outer run keeps it.
TEST(Engine, TheServicesARunSetAreThatRunsOnly) {
    // The folder, the counter and the functions are declared outside the runs because the hook
    // refers to them for as long as an Engine holds it.
    hexheal::test::TempFolder dir("hexheal-fresh-run");
    const std::string file = (dir / "save.dat").string();
    auto writes = [&] { return hx::writeFileAtomically(file, "bytes"); };
    int hooked = 0;
    auto setEverything = [&] {
        hx::ContentManifest::shared().addSprite("tiles/Made", {"", {8.f, 8.f}});
        hx::ui::ImmediateGui::label(0.f, 0.f, 10.f, 10.f, "60", 12, hx::Color{1.f, 1.f, 1.f, 1.f});
        EXPECT_TRUE(hx::MobileAnalytics::start("hexhealanalytic"));
        hx::setAfterAtomicWrite([&](const std::string&) { ++hooked; });
        hx::setAtomicWriteFailureBeforeRename(true);
    };
    // Tries each service for traces of another run. The hook is checked by its count before and
    // after a successful write, so calls made earlier do not disturb the result.
    auto expectFresh = [&](const char* run) {
        EXPECT_EQ(hx::ContentManifest::shared().sprite("tiles/Made"), nullptr) << run;
        EXPECT_TRUE(hx::ui::ImmediateGui::take().empty()) << run;
        EXPECT_FALSE(hx::MobileAnalytics::started()) << run;
        const int before = hooked;
        EXPECT_TRUE(writes()) << run << ": the failure point of another run";
        EXPECT_EQ(hooked, before) << run << ": the hook of another run";
    };
    {
        Engine engine;
        setEverything();
        {
            Engine inner;
            expectFresh("a run inside it");
        }
        EXPECT_NE(hx::ContentManifest::shared().sprite("tiles/Made"), nullptr);
        // Taking the labels in the inner run must not have emptied this run's list, so the one
        // label is still waiting.
        EXPECT_EQ(hx::ui::ImmediateGui::take().size(), 1u);
        EXPECT_TRUE(hx::MobileAnalytics::started());
        EXPECT_FALSE(writes()) << "the run's own failure point";
        // The failure point is switched off so that the hook can show itself. The count ends at 1
        // because neither the inner run's write nor the failed one called it.
        hx::setAtomicWriteFailureBeforeRename(false);
        EXPECT_TRUE(writes());
        EXPECT_EQ(hooked, 1) << "the run's own hook";
    }
    Engine next;
    expectFresh("the next run");
}

}  // namespace

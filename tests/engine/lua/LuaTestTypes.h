/*
 * Supplies a small class family, an enum and a callback type, together with the fixture that
 * exposes them to scripts. declareTypes describes them to a TypeRegistry under "Game";
 * FixtureState then builds a LuaState on that registry, copies the script files into its file map
 * and binds the types by full name. That order matters, because binding looks up names that must
 * already be declared. A test then creates a FixtureState, loads a script and calls its functions.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/ClassBuilder.h"

// Native classes bound for the fixture scripts under tests/fixtures/lua.
namespace luatest {

enum class Element { Fire = 1, Water = 2 };

// Owned through shared_ptr, as create does: shared_from_this throws on an object no shared_ptr
// owns.
struct Unit : std::enable_shared_from_this<Unit> {
    virtual ~Unit() = default;
    int hp = 100;
    void heal(int amount) { hp += amount; }
    // Registered on Unit alone, so a script that gets "hero" from a Hero has reached the override
    // through virtual dispatch.
    virtual std::string kind() const { return "unit"; }
    static std::shared_ptr<Unit> create() { return std::make_shared<Unit>(); }
};

struct Hero : Unit {
    using DamageCallback = engine::Delegate<int(int)>;

    Hero() = default;
    Hero(std::string n, int level) : name(std::move(n)), level_(level) {}

    std::string name = "nobody";
    Element element = Element::Fire;
    std::vector<DamageCallback> listeners;
    // Static, so its value carries over from one test to the next in the same process; the
    // constructors do not change it.
    inline static int count = 0;
    // Weak, so it does not keep a hero alive: currentHero returns null once the last owner lets
    // go.
    inline static std::weak_ptr<Hero> current;

    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    int id() const { return 9; }
    std::string describe() const { return name + "@" + std::to_string(level_); }
    std::string kind() const override { return "hero"; }
    // The prefix of each result tells which overload was chosen for the script's arguments.
    std::string hit(int n) { return "int:" + std::to_string(n); }
    // to_string writes six decimals, so 2.5 becomes "2.500000" and the first three characters give
    // "2.5".
    std::string hit(double d) { return "float:" + std::to_string(d).substr(0, 3); }
    std::string hit(const std::string& s) { return "text:" + s; }
    std::string hit(int a, int b) { return "pair:" + std::to_string(a + b); }
    std::string elementName() const { return element == Element::Fire ? "fire" : "water"; }
    std::string toString() const { return "Hero(" + name + ")"; }
    void listen(DamageCallback cb) { listeners.push_back(std::move(cb)); }
    // Depends on delegate equality: a script function passed again must compare equal to the one
    // given to listen. Every equal entry goes, and false means none was found.
    bool unlisten(const DamageCallback& cb) {
        auto before = listeners.size();
        std::erase(listeners, cb);
        return listeners.size() != before;
    }
    // Adds up what the listeners return. With one that doubles and one that adds 1, an amount of
    // 10 gives 20 + 11 = 31; with no listeners it gives 0.
    int damage(int amount) {
        int total = 0;
        for (auto& cb : listeners) total += cb(amount);
        return total;
    }
    void explode() { throw std::runtime_error("boom"); }

    static int maxLevel() { return 60; }
    static std::shared_ptr<Hero> make(std::string name) {
        return std::make_shared<Hero>(std::move(name), 1);
    }
    // Takes a pointer so that a script's nil can arrive as null and be answered with false.
    static bool isAlive(const Hero* hero) { return hero != nullptr; }
    static std::shared_ptr<Hero> currentHero() { return current.lock(); }

  private:
    int level_ = 1;
};

struct Boss : Hero {
    explicit Boss(std::string n) : Hero(std::move(n), 99) {}
    std::string roar() const { return name + " roars"; }
};

inline void declareTypes(engine::TypeRegistry& r) {
    r.define<Unit>("Unit", "Game")
        .constructor<>()
        .field("hp", &Unit::hp)
        .method("Heal", &Unit::heal)
        .method("Kind", &Unit::kind)
        .method("Create", &Unit::create);
    // The four Hit entries share one name and are told apart by signature. Each needs its cast
    // because &Hero::hit alone is ambiguous. Id and MaxLevel are given a getter but no setter.
    r.define<Hero>("Hero", "Game")
        .base<Unit>()
        .constructor<>()
        .constructor<std::string, int>()
        .field("name", &Hero::name)
        .field("element", &Hero::element)
        .field("Count", &Hero::count)
        .property("Level", &Hero::level, &Hero::setLevel)
        .property("Id", &Hero::id)
        .property("MaxLevel", &Hero::maxLevel)
        .method("Describe", &Hero::describe)
        .method("Hit", static_cast<std::string (Hero::*)(int)>(&Hero::hit))
        .method("Hit", static_cast<std::string (Hero::*)(double)>(&Hero::hit))
        .method("Hit", static_cast<std::string (Hero::*)(const std::string&)>(&Hero::hit))
        .method("Hit", static_cast<std::string (Hero::*)(int, int)>(&Hero::hit))
        .method("ElementName", &Hero::elementName)
        .method("ToString", &Hero::toString)
        .method("Listen", &Hero::listen)
        .method("Unlisten", &Hero::unlisten)
        .method("Damage", &Hero::damage)
        .method("Explode", &Hero::explode)
        .method("Make", &Hero::make)
        .method("IsAlive", &Hero::isAlive)
        .method("Current", &Hero::currentHero);
    // The scope "Game.Hero" makes the full name "Game.Hero.DamageCallback", which FixtureState
    // binds by that spelling.
    r.defineCallback<Hero::DamageCallback>("DamageCallback", "Game.Hero");
    r.defineEnum<Element>("Element", "Game")
        .value("Fire", Element::Fire)
        .value("Water", Element::Water);
    r.define<Boss>("Boss", "Game")
        .base<Hero>()
        .constructor<std::string>()
        .method("Roar", &Boss::roar);
}

// A state with every fixture script in its file map and the test types bound (Boss lazily).
struct FixtureState {
    // Declared before the state, so it is destroyed after the state built on it.
    engine::TypeRegistry registry;
    std::unique_ptr<engine::LuaState> state;

    FixtureState() {
        declareTypes(registry);
        state = std::make_unique<engine::LuaState>(registry);
        namespace fs = std::filesystem;
        fs::path root = fs::path(RPG_FIXTURES_DIR) / "lua";
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            // Keys are relative to the fixture root with forward slashes on each platform, such as
            // "game/util.lua", to match the form that file names are normalised to.
            state->setFile(fs::relative(entry.path(), root).generic_string(), bytes);
        }
        auto& binder = state->binder();
        for (const char* name :
             {"Game.Unit", "Game.Hero", "Game.Element", "Game.Hero.DamageCallback"})
            binder.bind(name);
        // Scripts see this type as "Boss", without the "Game." prefix. The lookup is dereferenced
        // at once, so declareTypes must have registered it.
        binder.addLazy("Boss", *registry.find("Game.Boss"));
    }

    void load(const std::string& file) { state->doFile(file); }
};

}  // namespace luatest

/*
 * Checks that engine::Facade builds its parts once and in order, and that notifications reach
 * commands, macro commands and observers. Commands, facade hooks and observers append text to one
 * global journal, and the tests compare it with the expected sequence. The facade is a single
 * static instance, so the fixture resets it around each test and empties the journal before it.
 * Tests that care only about notifications clear the journal again once the facade is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/facade/Facade.h"
#include "engine/facade/MacroCommand.h"

namespace {

std::vector<std::string> journal;

class StepCommand : public engine::Command {
  public:
    void execute(const engine::Notification& n) override {
        journal.push_back("step" + std::to_string(++runs_) + ":" + n.name());
    }

  private:
    int runs_ = 0;  // stays 1 when every run gets a fresh instance
};

class BodyCommand : public engine::Command {
  public:
    void execute(const engine::Notification& n) override {
        // The cast throws std::bad_any_cast for a body that is not an int, so senders of "BODY"
        // here pass an int or nothing.
        journal.push_back(n.hasBody() ? "body " + std::to_string(std::any_cast<int>(n.body()))
                                      : "no body");
    }
};

class RelayCommand : public engine::Command {
  public:
    // Sends from inside a running command, which checks that a notification may be nested in
    // another.
    void execute(const engine::Notification&) override { sendNotification("BODY", 7); }
};

class StartUp : public engine::MacroCommand {
  protected:
    void initializeMacroCommand() override {
        // Journalled on each initialization, so a second "macro" entry shows that the list of
        // subcommands was built again.
        journal.push_back("macro");
        addSubCommand<StepCommand>();
        addSubCommand<BodyCommand>();
        addSubCommand<StepCommand>();
    }
};

class GameFacade : public engine::Facade {
  public:
    GameFacade() { journal.push_back("constructed"); }

  protected:
    void initializeModel() override {
        Facade::initializeModel();
        journal.push_back("model");
    }
    void initializeController() override {
        Facade::initializeController();
        journal.push_back("controller");
        registerCommand<StartUp>("START_UP");
        registerCommand<BodyCommand>("BODY");
        registerCommand<RelayCommand>("RELAY");
    }
    void initializeView() override {
        Facade::initializeView();
        journal.push_back("view");
    }
};

// Registers nothing and writes nothing to the journal, so whatever a test finds there comes from
// another class.
class OtherFacade : public engine::Facade {};

class FacadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Facade::reset();
        journal.clear();
    }
    void TearDown() override { engine::Facade::reset(); }
};

}  // namespace

TEST_F(FacadeTest, BuildsModelControllerAndViewInOrderOnce) {
    auto& facade = engine::Facade::instance<GameFacade>();
    EXPECT_EQ(&facade, &engine::Facade::instance<GameFacade>());
    EXPECT_EQ(&facade, &engine::Facade::current());
    EXPECT_EQ(journal, (std::vector<std::string>{"constructed", "model", "controller", "view"}));
    // The living instance is a GameFacade; asking for another type throws instead of replacing it.
    EXPECT_THROW(engine::Facade::instance<OtherFacade>(), std::logic_error);
}

TEST_F(FacadeTest, MacroRunsFreshSubCommandsInOrderEachTime) {
    auto& facade = engine::Facade::instance<GameFacade>();
    journal.clear();
    facade.sendNotification("START_UP");
    facade.sendNotification("START_UP");
    // StepCommand is listed twice in the macro and shows step1 both times, so each entry gets its
    // own instance. A reused one would show step2.
    const std::vector<std::string> once{"macro", "step1:START_UP", "no body", "step1:START_UP"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(journal, twice);
}

TEST_F(FacadeTest, BodiesUnknownNamesObserversAndCommandsThatSend) {
    auto& facade = engine::Facade::instance<GameFacade>();
    int key = 0;
    // The observer joins after the facade registered its commands, and the expected journal has
    // the command's entry before the observer's for each "BODY".
    facade.view().addObserver(
        "BODY", engine::NotificationObserver::withKey(engine::DelegateKey::named(&key, "seen"),
                                                      [](const engine::Notification& n) {
                                                          journal.push_back("observed " + n.name());
                                                      }));
    journal.clear();
    facade.sendNotification("BODY", 3);
    // Nothing is registered under this name: it must pass without an exception and leave no entry.
    facade.sendNotification("GUIDE_ENTER_MAP");
    // RelayCommand answers with "BODY" and 7, which accounts for the last two entries, "body 7"
    // and "observed BODY".
    facade.sendNotification("RELAY");
    EXPECT_EQ(journal,
              (std::vector<std::string>{"body 3", "observed BODY", "body 7", "observed BODY"}));
    facade.removeCommand("BODY");
    EXPECT_FALSE(facade.hasCommand("BODY"));
    // Removing one command leaves the others registered.
    EXPECT_TRUE(facade.hasCommand("START_UP"));
}

TEST_F(FacadeTest, ResetBuildsANewFacadeNextTime) {
    engine::Facade::instance<GameFacade>().removeCommand("START_UP");
    engine::Facade::reset();
    journal.clear();
    // A different type is accepted here because reset() dropped the old instance; without the
    // reset this call would throw.
    auto& fresh = engine::Facade::instance<OtherFacade>();
    EXPECT_FALSE(fresh.hasCommand("START_UP"));
    EXPECT_TRUE(journal.empty());
}

/*
 * Checks that a step routine waiting on a web request picks up the reply once, during a later
 * frame, and never after its component is destroyed. The shared start helper leaves the request
 * complete but the routine not yet resumed, and each test goes on from that point.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/Routine.h"
#include "engine/web/WebRequest.h"
#include "support/EngineTestFixture.h"
#include "support/TestHttpServer.h"

namespace {

// Posts a form from a step routine and notes the reply once the request has completed.
class Poster : public engine::Component {
  public:
    void post(std::string url) { startRoutine(send(std::move(url))); }

    std::shared_ptr<engine::WebRequest> request;
    std::string reply;
    // Shared so that a test can read it after the component is gone.
    std::shared_ptr<int> handled = std::make_shared<int>(0);

  private:
    // Takes the address by value because the coroutine keeps its parameters across suspension,
    // when a caller's string could be gone.
    engine::Routine send(std::string url) {
        engine::WebForm form;
        form.add("server_id", "3");
        request = engine::WebRequest::postForm(std::move(url), form);
        request->send();
        co_await engine::waitFor(request);
        reply = request->hasError() ? "error" : request->text();
        ++*handled;
    }
};

class WebRequestRoutineTest : public EngineTest {
  protected:
    Poster* startPost() {
        auto* poster = engine::GameObject::create("poster")->addComponent<Poster>();
        poster->post(server.url("api"));
        frame();
        // Waits without running a frame, so the reply is in but the routine is still suspended.
        // The null check comes first in case the routine did not create a request.
        EXPECT_TRUE(poster->request && poster->request->waitForCompletion(10));
        return poster;
    }
    testsupport::TestHttpServer server;
};

TEST_F(WebRequestRoutineTest, ARoutineHandlesTheReplyOnceOnTheFrameAfterCompletion) {
    server.setReply("/api", "accepted");
    Poster* poster = startPost();
    EXPECT_EQ(*poster->handled, 0);
    frames(3);
    EXPECT_EQ(*poster->handled, 1);
    EXPECT_EQ(poster->reply, "accepted");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].formFields,
              (testsupport::TestHttpServer::Fields{{"server_id", "3"}}));
}

TEST_F(WebRequestRoutineTest, ARoutineStoppedWithItsComponentNeverHandlesTheReply) {
    server.setReply("/api", "accepted");
    Poster* poster = startPost();
    // This copy keeps the counter alive once the component is destroyed.
    std::shared_ptr<int> handled = poster->handled;
    engine::Object::destroy(poster->gameObject());
    frames(3);
    EXPECT_EQ(*handled, 0);
}

}  // namespace

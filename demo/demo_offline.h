#pragma once

namespace quorvel {

class TestOrgServer;

// Lets a person take the demo organisation away and bring it back, to see the client work offline:
// "POST /_demo/down" drops every other request (and refuses hub connections) until "POST /_demo/up".
// Also serves the comments and resolution votes a client replays after a lost connection (the pack's
// annotations and notes are served with the pack).
class DemoOffline {
public:
    explicit DemoOffline(TestOrgServer& server);

private:
    TestOrgServer& _server;
    bool _down = false;
    int _nextId = 1;
};

} // namespace quorvel

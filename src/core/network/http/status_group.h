#pragma once

#include <QList>

#include <initializer_list>
#include <limits>
#include <utility>

namespace quorvel {

// A named group of answer statuses, for rules that judge a status outside one ServerCall's answer (a
// queued change replayed later, the last answer of a chain of addresses, the status a client failure
// carries): such rules name a group instead of comparing numbers.
//
//     const StatusGroup kConflict{409, 412};
//     if (kConflict.contains(status)) ...
class StatusGroup {
public:
    // The statuses listed.
    StatusGroup(std::initializer_list<int> statuses);
    // Every status from `first` to `last`; without `last`, every status from `first` up.
    static StatusGroup range(int first, int last = std::numeric_limits<int>::max());

    bool contains(int status) const;
    // The statuses of both groups.
    StatusGroup operator+(const StatusGroup& other) const;

    // 1 and above: any status an answer carries (0 stands for no answer).
    static const StatusGroup& answered();
    // 200 to 299.
    static const StatusGroup& success();
    // 500 and above: the server's own fault.
    static const StatusGroup& serverFault();
    // 502, 503 and 504: a gateway in front of the server answered for it.
    static const StatusGroup& gatewayFailure();

private:
    StatusGroup() = default;

    QList<std::pair<int, int>> _ranges;
};

} // namespace quorvel

/*
 * Keeps a group of statuses as a list of inclusive ranges and tests a status against them in turn.
 * Joining two groups gives a new one and leaves both unchanged; the named groups are built on
 * first use and then shared.
 */
#include "core/network/http/status_group.h"

#include <algorithm>

namespace quorvel {

StatusGroup::StatusGroup(std::initializer_list<int> statuses)
{
    // A single status becomes a range with equal ends, 409 giving {409, 409}, so `contains` needs
    // just one kind of test.
    for (const int status : statuses)
        _ranges.append({status, status});
}

StatusGroup StatusGroup::range(int first, int last)
{
    StatusGroup group;
    group._ranges.append({first, last});
    return group;
}

bool StatusGroup::contains(int status) const
{
    // A group without ranges contains nothing.
    return std::any_of(_ranges.begin(), _ranges.end(), [status](const std::pair<int, int>& range) {
        return status >= range.first && status <= range.second;
    });
}

StatusGroup StatusGroup::operator+(const StatusGroup& other) const
{
    // Overlapping ranges are not merged; a repeat costs a comparison but cannot change the answer.
    StatusGroup both = *this;
    both._ranges.append(other._ranges);
    return both;
}

const StatusGroup& StatusGroup::answered()
{
    static const StatusGroup group = range(1);
    return group;
}

const StatusGroup& StatusGroup::success()
{
    static const StatusGroup group = range(200, 299);
    return group;
}

const StatusGroup& StatusGroup::serverFault()
{
    static const StatusGroup group = range(500);
    return group;
}

const StatusGroup& StatusGroup::gatewayFailure()
{
    static const StatusGroup group{502, 503, 504};
    return group;
}

} // namespace quorvel

/*
 * Translates the offline enums to stored words and back through one constexpr table per enum. The
 * public overloads only choose a table; wordOf and valueOf scan it in opposite directions, so a
 * row serves both. Both fall back to the first row, which makes row order matter.
 */
#include "core/offline/offline_words.h"

#include <array>
#include <utility>

namespace quorvel {

namespace {

template <typename Enum, std::size_t N> using WordTable = std::array<std::pair<Enum, const char*>, N>;

// The count is part of the type: a new enumerator needs a row here and a higher count. Renaming a
// word makes rows already stored under the old one read as annotationAdd.
constexpr WordTable<OfflineChangeType, 7> kChangeTypes{{
    {OfflineChangeType::annotationAdd, "annotationAdd"},
    {OfflineChangeType::annotationUpdate, "annotationUpdate"},
    {OfflineChangeType::annotationDelete, "annotationDelete"},
    {OfflineChangeType::noteAdd, "noteAdd"},
    {OfflineChangeType::noteUpdate, "noteUpdate"},
    {OfflineChangeType::noteDelete, "noteDelete"},
    {OfflineChangeType::commentAdd, "commentAdd"},
}};

constexpr WordTable<QueuedStatus, 4> kQueuedStatuses{{
    {QueuedStatus::pending, "pending"},
    {QueuedStatus::completed, "completed"},
    {QueuedStatus::failed, "failed"},
    {QueuedStatus::conflict, "conflict"},
}};

// With pending first, an unrecognised stored vote status reads as pending.
constexpr WordTable<OfflineVoteStatus, 3> kVoteStatuses{{
    {OfflineVoteStatus::pending, "pending"},
    {OfflineVoteStatus::synced, "synced"},
    {OfflineVoteStatus::failedPermanent, "failedPermanent"},
}};

template <typename Enum, std::size_t N> QString wordOf(const WordTable<Enum, N>& table, Enum value)
{
    for (const auto& [entry, word] : table) {
        if (entry == value)
            return QString::fromLatin1(word);
    }
    // Reached only for a value that has no row in the table.
    return QString::fromLatin1(table.front().second);
}

template <typename Enum, std::size_t N> Enum valueOf(const WordTable<Enum, N>& table, const QString& word)
{
    for (const auto& [entry, text] : table) {
        // The comparison is case-sensitive, so "Pending" matches no row.
        if (word == QLatin1String(text))
            return entry;
    }
    return table.front().first;
}

} // namespace

QString toWord(OfflineChangeType type)
{
    return wordOf(kChangeTypes, type);
}

QString toWord(QueuedStatus status)
{
    return wordOf(kQueuedStatuses, status);
}

QString toWord(OfflineVoteStatus status)
{
    return wordOf(kVoteStatuses, status);
}

OfflineChangeType changeTypeFromWord(const QString& word)
{
    return valueOf(kChangeTypes, word);
}

QueuedStatus queuedStatusFromWord(const QString& word)
{
    return valueOf(kQueuedStatuses, word);
}

OfflineVoteStatus voteStatusFromWord(const QString& word)
{
    return valueOf(kVoteStatuses, word);
}

} // namespace quorvel

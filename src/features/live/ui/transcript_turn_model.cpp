/*
 * Holds the full list of turns and, in _visible, the positions of those that match the search;
 * rows are looked up through _visible. New turns and a new query both rebuild it inside a model
 * reset and raise the generation, by which the delegate knows its cached heights are out of date.
 */
#include "features/live/ui/transcript_turn_model.h"

using namespace Qt::StringLiterals;

namespace quorvel {

TranscriptTurnModel::TranscriptTurnModel(QObject* parent) : QAbstractListModel(parent)
{
}

void TranscriptTurnModel::setTurns(QList<TranscriptTurn> turns)
{
    beginResetModel();
    _turns = std::move(turns);
    ++_generation;
    _filter();
    endResetModel();
}

void TranscriptTurnModel::setQuery(const QString& query)
{
    const QString trimmed = query.trimmed();
    // Typing only spaces around the same query must not reset the model, as a reset drops the
    // view's current row and open editors.
    if (trimmed == _query)
        return;
    beginResetModel();
    _query = trimmed;
    _key = transcriptSearchKey(trimmed);
    ++_generation;
    _filter();
    endResetModel();
}

void TranscriptTurnModel::_filter()
{
    _visible.clear();
    _visible.reserve(_turns.size());
    // Positions are added in rising order, so the visible rows keep the order of the transcript.
    for (int i = 0; i < _turns.size(); ++i) {
        if (turnMatches(_turns.at(i), _key))
            _visible.append(i);
    }
}

int TranscriptTurnModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_visible.size());
}

QVariant TranscriptTurnModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _visible.size())
        return {};
    const TranscriptTurn& turn = visibleTurn(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return turn.text;
    case SpeakerRole:
        return turn.speaker;
    case StampRole:
        return transcriptStamp(turn.startMs);
    case TurnRole:
        // With turns 2, 5 and 9 visible, row 1 answers 5.
        return _visible.at(index.row());
    case Qt::AccessibleTextRole:
        return turn.speaker.isEmpty()
                   ? transcriptStamp(turn.startMs) + u", "_s + turn.text
                   : turn.speaker + u", "_s + transcriptStamp(turn.startMs) + u", "_s + turn.text;
    default:
        return {};
    }
}

} // namespace quorvel

#pragma once

#include "features/live/meeting_transcript.h"

#include <QAbstractListModel>
#include <QList>

namespace quorvel {

// The turns of one transcript, built once per load, and the ones a search leaves visible: a list view's
// model, so that a long meeting is never a widget per turn.
class TranscriptTurnModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SpeakerRole = Qt::UserRole + 1,
        StampRole,
        // Where the turn stands in the whole transcript (stays the same while the search changes).
        TurnRole,
    };

    explicit TranscriptTurnModel(QObject* parent = nullptr);

    void setTurns(QList<TranscriptTurn> turns);
    // Keeps the turns whose text contains `query` (trimmed, case ignored); all of them when it is blank.
    void setQuery(const QString& query);

    // The query trimmed, as the matches are marked with it.
    const QString& query() const { return _query; }
    // Marking generation: changes whenever the marks of the shown turns may have changed.
    int generation() const { return _generation; }
    const QList<TranscriptTurn>& turns() const { return _turns; }
    const TranscriptTurn& visibleTurn(int row) const { return _turns.at(_visible.at(row)); }
    int visibleCount() const { return int(_visible.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void _filter();

    QList<TranscriptTurn> _turns;
    QList<int> _visible;
    QString _query;
    QString _key;
    int _generation = 0;
};

} // namespace quorvel

#pragma once

#include "core/widgets/page_scaffold.h"

class QAbstractButton;

namespace quorvel {

struct HelpTopic;

// The Help & Guide page: a card that starts the guided tour, the six topic guides, and a footnote.
// Tour and topics open as full pages on the navigator that holds the hub.
class HelpHubScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit HelpHubScreen(QWidget* parent = nullptr);

    QAbstractButton* startTourButton() const { return _startTour; }
    // The row of a topic (object name "helpTopic_" + id), or null.
    QAbstractButton* topicRow(const QString& id) const;

    void openTour();
    void openTopic(const HelpTopic& topic);

private:
    QAbstractButton* _startTour = nullptr;
};

} // namespace quorvel

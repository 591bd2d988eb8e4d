#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/help/ui/help_topic.h"

class QVBoxLayout;

namespace quorvel {

// The page of one help topic: its icon beside the subtitle, then each section with its title, body and
// bullets.
class HelpTopicScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit HelpTopicScreen(const HelpTopic& topic, QWidget* parent = nullptr);

    const HelpTopic& topic() const { return _topic; }

private:
    QWidget* _section(const HelpSection& section, QWidget* parent);

    HelpTopic _topic;
};

} // namespace quorvel

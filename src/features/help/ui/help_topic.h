#pragma once

#include "core/widgets/app_icon.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// One section of a help topic; texts are English and shown through the text lookup.
struct HelpSection {
    QString title;
    QString body;
    QStringList bullets;
};

// A topic guide of the help hub.
struct HelpTopic {
    QString id;
    QString title;
    QString subtitle;
    AppIcon::Glyph icon = AppIcon::info;
    QList<HelpSection> sections;

    // The six topics, in the hub's order.
    static const QList<HelpTopic>& all();
};

} // namespace quorvel

#pragma once

#include "core/widgets/app_glyph.h"
#include "features/meetings/pack_variant.h"

#include <QToolButton>

namespace quorvel {

class ProviderScope;

// The menu of a meeting card that opens a copy of the pack in one of its three variants.
class PackDownloadMenu : public QToolButton {
    Q_OBJECT
public:
    PackDownloadMenu(ProviderScope& scope, QString meetingId, QString meetingTitle,
                     QWidget* parent = nullptr);

    // The menu's entries, one per variant in order; each carries its variant as int data.
    QList<QAction*> entries() const;

private:
    void _chosen(QAction* action);

    ProviderScope& _scope;
    QString _meetingId;
    QString _meetingTitle;
};

// The icon of a variant: a document for the original, a group for all annotations, a person for one's own.
AppGlyph packVariantGlyph(PackVariant variant);

} // namespace quorvel

#pragma once

#include <QString>
#include <QWidget>

namespace quorvel {

class KitModalSheet;

// The qualified electronic signing of a meeting's documents through the outside identity service, as
// a sheet from the bottom of the window.
//
// Stand-in, until qualified signing is built: the sheet's title and a note saying what will come here.
class QualifiedSigningSheet : public QWidget {
    Q_OBJECT
public:
    explicit QualifiedSigningSheet(QString meetingId, QWidget* parent = nullptr);

    const QString& meetingId() const { return _meetingId; }

    // Opens the sheet over the window of `context`; nobody waits for it.
    static KitModalSheet* show(QWidget* context, const QString& meetingId);

private:
    QString _meetingId;
};

} // namespace quorvel

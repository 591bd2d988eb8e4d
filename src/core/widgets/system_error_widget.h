#pragma once

#include <QCoroTask>
#include <QWidget>

class QLabel;

namespace quorvel {

// Stands in for a part of the screen whose build failed; shows the error's reference once the report
// hands it back.
class SystemErrorWidget : public QWidget {
    Q_OBJECT
public:
    explicit SystemErrorWidget(QWidget* parent = nullptr);

    void awaitReference(QCoro::Task<QString> pendingReference);
    QString reference() const { return _reference; }

private:
    void _showReference(const QString& reference);

    QLabel* _referenceLabel;
    QString _reference;
};

} // namespace quorvel

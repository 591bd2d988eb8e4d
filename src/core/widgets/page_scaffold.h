#pragma once

#include <QList>
#include <QWidget>

class QToolButton;

namespace quorvel {

class KitText;

// A full page: an app bar with a back arrow (when the page's navigator can go back), the title at the
// start and the page's actions at the end, over the page's body on the page background.
class PageScaffold : public QWidget {
    Q_OBJECT
public:
    PageScaffold(const QString& title, QWidget* body, const QList<QWidget*>& actions = {},
                 QWidget* parent = nullptr);

    QWidget* body() const { return _body; }
    QString title() const;
    void setTitle(const QString& title);
    // A second line under the title (a reader's page, for example); empty hides it.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    QToolButton* backButton() const { return _back; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _goBack();

    QWidget* _body;
    KitText* _title;
    KitText* _subtitle;
    QToolButton* _back;
};

} // namespace quorvel

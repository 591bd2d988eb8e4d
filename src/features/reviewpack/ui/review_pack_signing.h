#pragma once

#include "core/widgets/signature_pad.h"
#include "domain/signature_placeholder.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QWidget;

namespace quorvel {

class ProviderScope;
class SignOnlyBar;
struct ParticipantMin;

// What the signatures need of the reader that shows them.
class PackSigningHost {
public:
    // The page shown now, counted from 1.
    virtual int shownPage() const = 0;
    // An opened pack is on show (not loading, not failed, not empty).
    virtual bool showsPages() const = 0;
    // The opened document's id, empty before one is opened.
    virtual QString openedDocumentId() const = 0;
    // Shows `page` as a jump of the reader's own, not one of the user's.
    virtual void showPage(int page) = 0;
    // Runs one change at a time under the reader's busy state; a failure is shown by the reader.
    virtual QCoro::Task<> runGuarded(std::function<QCoro::Task<>()> change) = 0;

protected:
    ~PackSigningHost() = default;
};

// How the reader is used, as far as signatures go.
struct PackSigningSettings {
    QString meetingId;
    // Signing mode: only the user's own placeholders matter, and a bar counts them.
    bool signOnly = false;
    // The live workspace's driver may draw placeholders.
    bool canPlace = false;
    // The pack comes from the host's loader: it has no placeholders.
    bool hasLoader = false;
    // Signing mode's first jump goes to this placeholder's page.
    QString focusPlaceholderId;
};

// The pack reader's signatures: the placeholders drawn over the pages with their tap and menu, placing
// new placeholders, signing one with the signature pad, and the bar of signing mode.
class PackSigning : public QObject {
    Q_OBJECT
public:
    // `context` is the reader, over which dialogs open; signing mode's bar is made a child of `barParent`.
    PackSigning(ProviderScope& scope, PackSigningHost& host, PackSigningSettings settings, QWidget* context,
                QWidget* barParent);
    ~PackSigning() override;

    void setSettings(PackSigningSettings settings) { _settings = std::move(settings); }
    // Ends the work under way: what completes later changes nothing.
    void stop();

    const QList<SignaturePlaceholder>& placeholders() const { return _placeholders; }
    // Signing mode's bar, or null outside signing mode.
    SignOnlyBar* bar() const;
    bool canPlace() const { return _settings.canPlace; }
    bool isMine(const SignaturePlaceholder& placeholder) const;

    // Reads the placeholders of the meeting (of the opened document outside signing mode).
    QCoro::Task<> load();
    void paint(QPainter& painter, int page, const QSizeF& size) const;
    // The topmost placeholder box under `at` on `page` drawn at `size`.
    std::optional<SignaturePlaceholder> placeholderAt(int page, QPointF at, QSizeF size) const;
    // A tap signs the user's own pending placeholder, or says whose it is or how it stands.
    void tap(const SignaturePlaceholder& placeholder);
    // The long-press menu with what the user may do with the placeholder.
    QCoro::Task<> openMenu(SignaturePlaceholder placeholder);
    // Places a placeholder on the box dragged from `start` to `end` on `page` drawn `W` by `H`, for a
    // signer picked from the meeting's participants.
    QCoro::Task<> placeFromDrag(int page, QPointF start, QPointF end, double W, double H);
    // Confirms the signing identity before the user signs.
    QCoro::Task<bool> ensureAuthorized();
    // The signature pad for a signature of the user's own; offers signing `signAllCount` pages at once
    // when it is 2 or more. None when nothing was drawn.
    QCoro::Task<std::optional<SignatureResult>> drawSignature(int signAllCount);
    // Shows signing mode's bar while pages are shown, with the user's counts.
    void syncBar();
    // Signing mode: the next page with a signature of the user's still to do.
    void next();
    // Says the organisation turned e-signatures off.
    void showEsignDisabled();

Q_SIGNALS:
    void placeholdersChanged();

private:
    QCoro::Task<> _delete(SignaturePlaceholder placeholder);
    QCoro::Task<> _decline(SignaturePlaceholder placeholder);
    QCoro::Task<std::optional<ParticipantMin>> _pickSigner();
    QCoro::Task<> _sign(SignaturePlaceholder placeholder);
    // Runs `change` under the reader's guard and reads the placeholders again.
    QCoro::Task<> _change(std::function<QCoro::Task<>()> change);
    QList<SignaturePlaceholder> _myTargets() const;
    void _focusOnLoad();

    ProviderScope& _scope;
    PackSigningHost& _host;
    PackSigningSettings _settings;
    QPointer<QWidget> _context;
    QList<SignaturePlaceholder> _placeholders;
    QPointer<SignOnlyBar> _bar;
    bool _focused = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel

// SIGTERM and SIGHUP (a logout without a session manager, a kill) close the main window as its
// close button does: the settings are saved once and the program ends. The handler only writes
// a byte to a pipe; the close runs in the event loop. A second signal that comes while the close
// is under way ends the program at once, by the signal's default action.
#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace zembro {

class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    // One per program. window: the main window to close; it must outlive this object.
    explicit TerminationSignals(QWidget& window);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or the handlers could not be set up (the signals then keep their
    // default action).
    bool IsInstalled() const { return notifier_ != nullptr; }

private:
    QWidget& window_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace zembro

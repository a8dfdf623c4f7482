#pragma once

// Where every modal dialog of the program is shown: the message boxes, the default error
// box and the file dialogs. The program uses the real host, which runs the dialog's own
// modal loop; a test puts its own host in place and answers each dialog it is shown, so
// that no test ever waits on a modal loop.

#include <QDialog>

namespace plotwick::platform {

class ModalHost {
  public:
    virtual ~ModalHost() = default;
    // Shows `dialog`, fully built, and returns once it has been answered, with the
    // dialog's result (QDialog::Accepted, QDialog::Rejected or a message box's code).
    virtual int exec(QDialog& dialog) = 0;
};

// The host in use: the one of the innermost live ScopedModalHost, else the real one.
ModalHost& modalHost();

// Puts `host` in place for its lifetime and restores the previous host afterwards.
class ScopedModalHost {
  public:
    explicit ScopedModalHost(ModalHost& host);
    ~ScopedModalHost();
    ScopedModalHost(const ScopedModalHost&) = delete;
    ScopedModalHost& operator=(const ScopedModalHost&) = delete;

  private:
    ModalHost* previous_;
};

}  // namespace plotwick::platform

#include "platform/qt/modal_host.h"

namespace plotwick::platform {

namespace {

class RealModalHost final : public ModalHost {
  public:
    int exec(QDialog& dialog) override { return dialog.exec(); }
};

RealModalHost realHost;
ModalHost* currentHost = &realHost;

}  // namespace

ModalHost& modalHost() {
    return *currentHost;
}

ScopedModalHost::ScopedModalHost(ModalHost& host) : previous_(currentHost) {
    currentHost = &host;
}

ScopedModalHost::~ScopedModalHost() {
    currentHost = previous_;
}

}  // namespace plotwick::platform

#include "platform/qt/screen_placement.h"

#include <xcb/xcb.h>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace plotwick::platform {

namespace {

using namespace std::chrono_literals;

// How long a window manager that says it answers frame requests is given to answer: long
// enough for a busy one, short enough that a box never seems slow to come.
constexpr auto kFrameAnswerDeadline = 300ms;
constexpr auto kFramePollInterval = 2ms;

template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name) {
    const ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom), when it has them.
std::optional<QMargins> frameExtentsProperty(xcb_connection_t* connection, xcb_window_t window,
                                             xcb_atom_t extents) {
    const ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
            nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

// Whether the window manager lists `atom` among what it supports.
bool managerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom) {
    const xcb_atom_t supported = atomNamed(connection, "_NET_SUPPORTED");
    const ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
            nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == atom)
            return true;
    }
    return false;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const ReplyPointer<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// What asking the X11 window manager for a window's frame takes: the connection, the window
// and its root, and the two atoms of the request and of its answer.
struct FrameQuestion {
    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_window_t root;
    xcb_atom_t request;
    xcb_atom_t extents;
};

// Nothing when the program does not run on X11.
std::optional<FrameQuestion> frameQuestionOf(QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const FrameQuestion question{connection, id, rootOf(connection, id),
                                 atomNamed(connection, "_NET_REQUEST_FRAME_EXTENTS"),
                                 atomNamed(connection, "_NET_FRAME_EXTENTS")};
    if (question.root == XCB_WINDOW_NONE || question.request == XCB_ATOM_NONE ||
        question.extents == XCB_ATOM_NONE)
        return std::nullopt;
    return question;
}

std::optional<QMargins> frameAnswer(const FrameQuestion& question) {
    return frameExtentsProperty(question.connection, question.window, question.extents);
}

// The window keeps, as a property, until when the answer to the request sent for it is
// awaited: the request is sent once, and whoever asked it first may go on meanwhile.
constexpr const char* kFrameDeadlineProperty = "plotwickFrameAnswerDeadline";
using Clock = std::chrono::steady_clock;

std::optional<Clock::time_point> frameDeadlineOf(const QWidget& window) {
    const QVariant kept = window.property(kFrameDeadlineProperty);
    if (!kept.isValid())
        return std::nullopt;
    return Clock::time_point(Clock::duration(kept.toLongLong()));
}

// Sends the request unless it was sent before; the time until which its answer is awaited, or
// nothing when the manager does not answer such requests.
std::optional<Clock::time_point> frameRequested(QWidget& window, const FrameQuestion& question) {
    if (std::optional<Clock::time_point> sent = frameDeadlineOf(window))
        return sent;
    if (!managerSupports(question.connection, question.root, question.request))
        return std::nullopt;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = question.window;
    message.type = question.request;
    xcb_send_event(question.connection, 0, question.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(question.connection);
    const Clock::time_point deadline = Clock::now() + kFrameAnswerDeadline;
    window.setProperty(kFrameDeadlineProperty,
                       QVariant::fromValue(qint64(deadline.time_since_epoch().count())));
    return deadline;
}

// Asks the X11 window manager for the frame it will put round `window`, not yet mapped, and
// waits for its answer until the request's deadline; nothing when the program does not run on
// X11, the manager does not answer such requests, or its answer does not come in time.
std::optional<QMargins> askedFrameExtents(QWidget& window) {
    const std::optional<FrameQuestion> question = frameQuestionOf(window);
    if (!question)
        return std::nullopt;
    if (std::optional<QMargins> known = frameAnswer(*question))
        return known;
    const std::optional<Clock::time_point> deadline = frameRequested(window, *question);
    if (!deadline)
        return std::nullopt;
    // The answer is a property of the window; Qt's own handling of its change notice waits
    // for the event loop, which the property read here does not disturb.
    while (Clock::now() < *deadline) {
        std::this_thread::sleep_for(kFramePollInterval);
        if (std::optional<QMargins> answer = frameAnswer(*question))
            return answer;
    }
    return std::nullopt;
}

// The frame of another top-level window that is shown and framed: the main window's, most
// often, which a box's frame matches in a manager's usual theme.
QMargins frameOfAnotherWindow(const QWidget& window) {
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || !other->windowHandle())
            continue;
        const QMargins frame = other->windowHandle()->frameMargins();
        if (!frame.isNull())
            return frame;
    }
    return {};
}

class CentreWhenShown final : public QObject {
  public:
    explicit CentreWhenShown(QWidget& window) : QObject(&window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The show event comes before the window is mapped.
        if (event->type() == QEvent::Show && watched == parent())
            placeCentredOnScreen(*static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

QPoint centredClientTopLeft(const QRect& area, QSize clientSize, const QMargins& frame) {
    const QSize outer = clientSize.grownBy(frame);
    // A window larger than the area keeps its title bar, and its left edge, on the screen.
    const QPoint outerTopLeft(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                              area.y() + std::max(0, (area.height() - outer.height()) / 2));
    return outerTopLeft + QPoint(frame.left(), frame.top());
}

QMargins frameExtentsBeforeMapping(QWidget& window) {
    if (std::optional<QMargins> asked = askedFrameExtents(window))
        return *asked;
    return frameOfAnotherWindow(window);
}

bool askFrameExtents(QWidget& window) {
    const std::optional<FrameQuestion> question = frameQuestionOf(window);
    return question && !frameAnswer(*question) && frameRequested(window, *question);
}

bool frameExtentsAwaited(QWidget& window) {
    const std::optional<Clock::time_point> deadline = frameDeadlineOf(window);
    if (!deadline || Clock::now() >= *deadline)
        return false;
    const std::optional<FrameQuestion> question = frameQuestionOf(window);
    return question && !frameAnswer(*question);
}

QScreen* boxScreen(const QWidget& window) {
    if (const QWidget* active = QApplication::activeWindow(); active && active != &window)
        return active->screen();
    return QGuiApplication::primaryScreen();
}

void placeCentredOnScreen(QWidget& window) {
    QScreen* screen = boxScreen(window);
    if (!screen)
        return;
    const QMargins frame = frameExtentsBeforeMapping(window);
    const QPoint topLeft = centredClientTopLeft(screen->availableGeometry(), window.size(), frame);
    // The client area's place: the window manager keeps it as it is and puts the frame round
    // it.
    window.setGeometry(QRect(topLeft, window.size()));
}

void centreWhenShown(QWidget& window) {
    window.installEventFilter(new CentreWhenShown(window));
}

}  // namespace plotwick::platform

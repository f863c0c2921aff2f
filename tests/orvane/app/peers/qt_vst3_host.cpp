// A Qt 5 host of the VST 3 bundle, the counterpart of the GTK 3 one
// (gtk_vst3_host.cpp, whose lines, signals and options it takes alike): a
// top level with a line edit of its own above one or two editors in native
// child widgets, each taking the size its view answers and then the sizes
// it asks for, the editors driven through an IRunLoop of socket notifiers
// and timers of Qt's loop. Qt's clipboard waits for another client's answer
// on the GUI thread without running that loop, so a paste of the editor's
// copy into the host's field, or the host's look at what the clipboard
// offers, is answered only by what does not need the host's loop. The
// host's own work beside the editors' calls: SIGHUP starts a zero timer of
// the host's (Qt's idle work), which says "idle COUNT" when it runs;
// SIGWINCH makes the top level 20 pixels wider, and each size its layout
// gives the widgets says "laid out W H".
// Usage: zrtest_qt_vst3_host [EDITORS [scale=F]... [refuse] [noloop]]
#include "embedded_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zra::test;
using namespace zra::vst3;

// The plug-in's descriptors and timers as notifiers and timers of Qt's loop.
class QtRunLoop final : public ToolkitRunLoop<QObject*> {
public:
    tresult registerEventHandler(IEventHandler* handler, int fd) override {
        if (!handler || fd < 0) return result::kInvalidArgument;
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, [handler, fd] { handler->onFDIsSet(fd); });
        keep(handler, nullptr, notifier);
        return result::kOk;
    }
    tresult registerTimer(ITimerHandler* handler, uint64_t ms) override {
        if (!handler) return result::kInvalidArgument;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [handler] { handler->onTimer(); });
        timer->start(int(ms));
        keep(nullptr, handler, timer);
        return result::kOk;
    }

private:
    // Possibly from inside its own signal: Qt lets it go afterwards. Until
    // then a timer already due in the same pass of Qt's loop would still
    // fire, into a handler that may be gone: it calls nothing any more.
    void remove(QObject* object) override {
        QObject::disconnect(object, nullptr, nullptr, nullptr);
        object->deleteLater();
    }
};

struct Editor : EmbeddedEditor {
    QWidget* socket = nullptr;
};

struct Host {
    QtRunLoop loop;
    std::unique_ptr<Bundle> bundle;
    HostOptions options;
    std::vector<Editor> editors;
    QWidget* window = nullptr;
    QLineEdit* entry = nullptr;
    bool attached = false;
    bool shown = false;
    int reopened = 0;
    int idles = 0;
    QTimer idle;
};

void tellPlace(const char* what, QWidget* widget) {
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    say("at %s %d %d %d %d", what, at.x(), at.y(), widget->width(), widget->height());
}

void tellPlaces(Host& host) {
    tellPlace("entry", host.entry);
    for (size_t i = 0; i < host.editors.size(); ++i) {
        const std::string name = "editor " + std::to_string(i);
        tellPlace(name.c_str(), host.editors[i].socket);
    }
}

void attach(Editor& editor) {
    const unsigned long xid = static_cast<unsigned long>(editor.socket->winId());
    editor.attach(uintptr_t(xid));
    say("socket %zu %lu", editor.index, xid);
}

void attachEditors(Host& host) {
    for (Editor& editor : host.editors) attach(editor);
    say("toplevel %lu", static_cast<unsigned long>(host.window->winId()));
    tellPlaces(host);
    host.shown = true;
}

// The host's window takes an editor's size: the socket is made that size,
// and the top level fits its widgets again.
void resizeSocket(Host& host, size_t index, int width, int height) {
    host.editors[index].socket->setFixedSize(width, height);
    host.window->adjustSize();
}

float currentScale(const HostOptions& options) {
    return options.scales.empty() ? 0.0f : options.scales[std::min(options.nextScale, options.scales.size() - 1)];
}

// As a user closes the editor and opens it again: the instance stays, its
// next view opens at the size it answers.
void reopenEditors(Host& host) {
    for (Editor& editor : host.editors) {
        editor.close();
        if (!editor.makeView(currentScale(host.options))) return;
        resizeSocket(host, editor.index, editor.width, editor.height);
        attach(editor);
    }
    say("reopened %d", ++host.reopened);
}

void nextScale(Host& host) {
    HostOptions& options = host.options;
    if (options.nextScale + 1 >= options.scales.size()) return;
    ++options.nextScale;
    for (Editor& editor : host.editors) editor.setScale(options.scales[options.nextScale]);
}

// The host's part of the events: its field's focus and the clicks let go
// over it, the editors attached
// once the window was first painted (its native windows are on the server
// by then), and keys offered to the first editor's view before the host's
// shortcut and the focused widget, as hosts do.
class HostEvents final : public QObject {
public:
    explicit HostEvents(Host& host) : host(host) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == host.entry && event->type() == QEvent::FocusIn) say("focus");
        if (watched == host.entry && event->type() == QEvent::MouseButtonRelease) say("released");
        if (watched == host.window && event->type() == QEvent::Paint && !host.attached) {
            host.attached = true;
            QTimer::singleShot(0, [this] { attachEditors(host); });
        }
        // The layout has placed the field: the top level is laid out.
        if (watched == host.entry && event->type() == QEvent::Resize)
            say("laid out %d %d", host.window->width(), host.window->height());
        // The view hears each size its window takes.
        for (Editor& editor : host.editors) {
            if (watched != editor.socket || event->type() != QEvent::Resize) continue;
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            editor.sized(size.width(), size.height());
            if (host.shown) tellPlaces(host);
        }
        // Once per key: Qt hands a key the focused widget leaves to each of
        // its parents in turn.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : host.window;
        if (event->type() == QEvent::KeyPress && watched == first && first->window() == host.window)
            return keyPressed(*static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    bool keyPressed(const QKeyEvent& key) {
        const std::string name = key.key() == Qt::Key_F9      ? "F9"
                                 : key.key() == Qt::Key_Space ? "space"
                                                              : key.text().toStdString();
        say("key %s", name.empty() ? "?" : name.c_str());
        const TChar character = key.text().isEmpty() ? 0 : TChar(key.text().at(0).unicode());
        if (!host.editors.empty() && host.editors[0].offerKey(name.empty() ? "?" : name.c_str(), character))
            return true;
        if (key.key() == Qt::Key_F9) {
            say("shortcut F9");
            return true;
        }
        return false;
    }
    Host& host;
};

void closeEditors(Host& host) {
    for (Editor& editor : host.editors) editor.close();
    host.editors.clear();
}

int s_signalPipe[2] = {-1, -1};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    Host host;
    host.bundle = std::make_unique<Bundle>(true, true);
    if (!host.bundle->loaded()) return say("error: the bundle did not load"), 1;

    QWidget window;
    host.window = &window;
    window.setWindowTitle("Qt host");
    window.move(0, 0);
    auto* box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    host.entry = new QLineEdit(&window);
    box->addWidget(host.entry);
    QObject::connect(host.entry, &QLineEdit::textChanged,
                     [](const QString& text) { say("text %s", text.toUtf8().constData()); });
    // As hosts enable their Paste: asked at every change of the clipboard.
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [] {
        const QMimeData* offered = QApplication::clipboard()->mimeData();
        say("clipboard %s", offered && offered->hasText() ? "text" : "empty");
    });
    host.options = HostOptions::parse(argc, argv);
    host.editors.resize(size_t(count));
    for (size_t i = 0; i < host.editors.size(); ++i) {
        Editor& editor = host.editors[i];
        if (!editor.open(*host.bundle, host.loop, i, host.options,
                         [&host, i](int w, int h) { resizeSocket(host, i, w, h); }))
            return 1;
        editor.socket = new QWidget(&window);
        editor.socket->setAttribute(Qt::WA_NativeWindow);
        editor.socket->setAttribute(Qt::WA_DontCreateNativeAncestors);
        editor.socket->setFixedSize(editor.width, editor.height);
        box->addWidget(editor.socket, 0, Qt::AlignLeft);
    }
    host.idle.setSingleShot(true);
    host.idle.setInterval(0);
    QObject::connect(&host.idle, &QTimer::timeout, [&host] { say("idle %d", ++host.idles); });
    HostEvents events(host);
    app.installEventFilter(&events);

    // SIGTERM ends it as a host's own quit does: the editors close first.
    // The signals reach the loop through a pipe, a letter each.
    if (::pipe(s_signalPipe) != 0) return say("error: no pipe"), 1;
    std::signal(SIGTERM, [](int) { (void)!::write(s_signalPipe[1], "q", 1); });
    std::signal(SIGUSR1, [](int) { (void)!::write(s_signalPipe[1], "r", 1); });
    std::signal(SIGUSR2, [](int) { (void)!::write(s_signalPipe[1], "s", 1); });
    std::signal(SIGHUP, [](int) { (void)!::write(s_signalPipe[1], "i", 1); });
    std::signal(SIGWINCH, [](int) { (void)!::write(s_signalPipe[1], "w", 1); });
    QSocketNotifier signalled(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, [&host] {
        char letter = 0;
        if (::read(s_signalPipe[0], &letter, 1) != 1) return;
        if (letter == 'q') QApplication::quit();
        if (letter == 'r') reopenEditors(host);
        if (letter == 's') nextScale(host);
        if (letter == 'i' && !host.idle.isActive()) host.idle.start();
        if (letter == 'w') host.window->resize(host.window->width() + 20, host.window->height());
    });

    window.show();
    app.exec();
    closeEditors(host);
    return 0;
}

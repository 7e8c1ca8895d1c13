#pragma once

// While one lives, the user's input to the program is dropped: keys,
// shortcuts, clicks, drags, wheel turns, touch, tablet and drops. A modal dialog or a
// popup that opens meanwhile (a message box, a file dialog, a parameter
// dialog) still gets its own input. When the last one ends, the input that
// queued up while the program worked is taken from the queue and dropped, so
// none of it runs afterwards: a Ctrl+Z pressed during a long filter does not
// undo its result. Blockers nest; only the outermost one drains the queue,
// which also delivers what else was pending (painting, timers). GUI thread only.
class InputBlocker {
public:
    enum class Reach {
        ExceptOpenDialogs,
        // Dialogs too, as while a command's work runs under a dialog that
        // started it; input queued meanwhile is dropped when this one ends.
        Everything,
    };
    explicit InputBlocker(Reach reach = Reach::ExceptOpenDialogs);
    ~InputBlocker();
    // True while any blocker lives: a command is still running.
    static bool active();
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

private:
    Reach m_reach;
};

// The message queue: what comes out in which order, timers on the virtual clock, input and keys.
#include <gtest/gtest.h>

#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

// Checks which message PeekMessageA and GetMessageA hand out next, and how timers, input and key
// state feed them. Time stands still unless a test or a scripted step advances the back end's
// clock, so deadlines can be checked to the millisecond. Windows are validated and the log emptied
// before a test queues its own messages, because a leftover paint would mix with them. The timer
// fixture adds a helper that collects the ticks due now; the input tests pump the queue and read
// the log.
class QueueTest : public HeadlessTest {
protected:
    // Validates the window so that only what a test queues is due.
    HWND QuietWindow() {
        HWND h = CreateLoggedWindow();
        ValidatePaint(h);
        log.clear();
        return h;
    }
    void ValidatePaint(HWND h) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
    }
    // Takes what is due now without dispatching it; WM_NULL when nothing is.
    MSG Next() {
        MSG m{};
        // PeekMessageA returns TRUE for WM_QUIT as well, so a quit comes back as a message and not
        // as WM_NULL.
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) m.message = WM_NULL;
        return m;
    }
};

TEST_F(QueueTest, PostedMessagesComeFirstThenQuitThenPaintThenTimer) {
    HWND h = QuietWindow();
    SetTimer(h, 7, 10, nullptr);
    // The timer expires before anything else is queued and still comes out last, which shows that
    // the kind of message decides and not its age.
    backend().AdvanceClock(10);
    InvalidateRect(h, nullptr, FALSE);
    PostMessageA(h, WM_USER + 1, 0, 0);
    // The quit is posted between two messages, yet WM_USER + 2 overtakes it: a quit waits until
    // the posted messages have been taken.
    PostQuitMessage(3);
    PostMessageA(h, WM_USER + 2, 0, 0);

    EXPECT_EQ(Next().message, WM_USER + 1);
    EXPECT_EQ(Next().message, WM_USER + 2);
    MSG quit;
    EXPECT_EQ(GetMessageA(&quit, nullptr, 0, 0), FALSE);
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_EQ(quit.wParam, 3u);
    MSG paint = Next();
    EXPECT_EQ(paint.message, WM_PAINT);
    EXPECT_EQ(paint.hwnd, h);
    // Dispatching validates the window. Without it the next call would return WM_PAINT again and
    // the timer behind it would not get its turn.
    DispatchMessageA(&paint);
    MSG tick = Next();
    EXPECT_EQ(tick.message, WM_TIMER);
    EXPECT_EQ(tick.wParam, 7u);
    EXPECT_EQ(Next().message, WM_NULL);
}

TEST_F(QueueTest, PaintStaysDueUntilTheWindowIsValidated) {
    HWND h = QuietWindow();
    InvalidateRect(h, nullptr, FALSE);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // PM_REMOVE does not use up a paint: WM_PAINT stands for the window's invalid area, so it is
    // offered again for as long as that area is there.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    DispatchMessageA(&m);  // DefWindowProcA validates
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, SendMessageCallsTheProcedureAtOnceAndQueuesNothing) {
    HWND h = QuietWindow();
    onMessage = [](const Message& m) -> std::optional<LRESULT> {
        if (m.msg == WM_USER) return static_cast<LRESULT>(m.wParam * 2);
        return std::nullopt;
    };
    EXPECT_EQ(SendMessageA(h, WM_USER, 21, 0), 42);
    EXPECT_EQ(MessagesOf(h), std::vector<UINT>{WM_USER});
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(QueueTest, FiltersSelectByWindowAndRangeButQuitAlwaysComes) {
    HWND a = QuietWindow();
    HWND b = QuietWindow();
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    PostMessageA(b, WM_USER + 9, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 5, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 9);
    PostQuitMessage(0);
    // Neither the window nor the range matches WM_QUIT, but a filter must not hide it. It is left
    // in place here, and the next unfiltered call still returns WM_USER + 1 first, since posted
    // messages go ahead of a quit.
    ASSERT_TRUE(PeekMessageA(&m, b, WM_USER + 5, WM_USER + 10, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
}

TEST_F(QueueTest, BadHandlesAndArgumentsFailCleanly) {
    HWND h = QuietWindow();
    DestroyWindow(h);
    MSG m;
    EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
    // The error result is -1, which differs from the FALSE of a quit; a loop that merely tests for
    // nonzero would keep running on it.
    EXPECT_EQ(GetMessageA(&m, h, 0, 0), -1);
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&m, h, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
    // lParam is where a timer procedure's address travels. No such timer was set, so dispatching
    // must return 0 and not call that address.
    MSG forged{nullptr, WM_TIMER, 1, 0x1234, 0, {}};
    EXPECT_EQ(DispatchMessageA(&forged), 0);
}

TEST_F(QueueTest, WaitingWithoutAScriptedStepFailsInsteadOfHanging) {
    QuietWindow();
    MSG m;
    try {
        GetMessageA(&m, nullptr, 0, 0);
        FAIL() << "GetMessageA returned with nothing to do";
    } catch (const StuckError& e) {
        EXPECT_NE(std::string(e.what()).find("message loop"), std::string::npos) << e.what();
    }
}

TEST_F(QueueTest, GetMessageWithoutABackEndReturnsMinusOne) {
    QuietWindow();
    core::SetBackend(nullptr);
    MSG m;
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), -1);
}

TEST_F(QueueTest, GetMessageWaitsThroughTheScriptUntilSomethingIsDue) {
    HWND h = QuietWindow();
    SetTimer(h, 1, 100, nullptr);
    // After 30 ms nothing is due, so the wait goes on to the next step, which moves the clock the
    // remaining 70 ms to the timer's deadline at 100.
    backend().Then([&] { backend().AdvanceClock(30); });
    backend().ThenAdvanceToNextTimer();
    MSG m;
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(backend().NowMs(), 100u);
    EXPECT_EQ(backend().PendingSteps(), 0u);
}

// ---------------------------------------------------------------- timers

class TimerTest : public QueueTest {
protected:
    // The WM_TIMER ids due at the current time, each taken once.
    std::vector<UINT_PTR> Ticks() {
        // Taking a tick re-arms its timer for a later time, so the loop ends once the due timers
        // have been taken. The range leaves other kinds of message in the queue.
        std::vector<UINT_PTR> ids;
        MSG m;
        while (PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) ids.push_back(m.wParam);
        return ids;
    }
};

TEST_F(TimerTest, FiresAfterItsIntervalWithTheTenMillisecondFloor) {
    struct Case {
        UINT interval;
        std::uint64_t notYet, due;
    };
    // Intervals 1 and 0 are raised to 10 ms, so they behave like the 10 case: nothing at 9, a tick
    // at 10.
    const Case cases[] = {{50, 49, 50}, {10, 9, 10}, {1, 9, 10}, {0, 9, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        HWND h = QuietWindow();
        std::uint64_t start = backend().NowMs();
        SetTimer(h, 1, c.interval, nullptr);
        backend().AdvanceClock(c.notYet);
        EXPECT_TRUE(Ticks().empty());
        backend().AdvanceClock(c.due - c.notYet);
        EXPECT_EQ(Ticks(), std::vector<UINT_PTR>{1});
        // The tick has just re-armed the timer from the current time: for 50 ms that gives start +
        // 50 + 50, for 1 ms start + 10 + 10.
        EXPECT_EQ(core::user::NextTimerDeadline(), start + c.due + std::max<UINT>(c.interval, 10));
        EXPECT_EQ(backend().Timers().back().interval, std::max<UINT>(c.interval, 10));
        // Takes the timer along, so that the next case sees a single deadline of its own.
        DestroyWindow(h);
    }
}

TEST_F(TimerTest, SettingTheSameIdReplacesTheTimer) {
    HWND h = QuietWindow();
    SetTimer(h, 1, 50, nullptr);
    SetTimer(h, 1, 200, nullptr);
    backend().AdvanceClock(199);
    EXPECT_TRUE(Ticks().empty());
    backend().AdvanceClock(1);
    EXPECT_EQ(Ticks(), std::vector<UINT_PTR>{1});
}

TEST_F(TimerTest, AKilledTimerNeverFiresAndKillingTwiceFails) {
    HWND h = QuietWindow();
    SetTimer(h, 1, 10, nullptr);
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 2));
    backend().AdvanceClock(100);
    EXPECT_TRUE(Ticks().empty());
    EXPECT_EQ(core::user::NextTimerDeadline(), core::kNoDeadline);
    // The two records are the setting and the one successful kill, reported with interval 0; the
    // failed kills report nothing.
    ASSERT_EQ(backend().Timers().size(), 2u);
    EXPECT_EQ(backend().Timers()[1].interval, 0u);
}

TEST_F(TimerTest, ALateTimerTicksOnceAndIsReArmedFromNow) {
    HWND h = QuietWindow();
    SetTimer(h, 1, 10, nullptr);
    backend().AdvanceClock(1000);
    EXPECT_EQ(Ticks(), std::vector<UINT_PTR>{1});
    // The missed periods are dropped and not caught up: the new deadline is 1000 + 10, not the
    // next multiple after a burst of ticks.
    EXPECT_EQ(core::user::NextTimerDeadline(), 1010u);
}

TEST_F(TimerTest, TheEarliestOfSeveralExpiredTimersComesFirst) {
    HWND h = QuietWindow();
    SetTimer(h, 1, 30, nullptr);
    SetTimer(h, 2, 20, nullptr);
    backend().AdvanceClock(30);
    EXPECT_EQ(Ticks(), (std::vector<UINT_PTR>{2, 1}));
}

TEST_F(TimerTest, ATimerProcedureIsCalledInsteadOfTheWindow) {
    // Statics, because a lambda must capture nothing to convert to a plain timer procedure
    // pointer. They outlive the test body, hence the reset below.
    static HWND calledFor;
    static UINT_PTR calledId;
    calledFor = nullptr;
    HWND h = QuietWindow();
    SetTimer(h, 5, 10, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
        calledFor = hwnd;
        calledId = id;
    });
    backend().AdvanceClock(10);
    PumpUntilIdle();
    EXPECT_EQ(calledFor, h);
    EXPECT_EQ(calledId, 5u);
    EXPECT_TRUE(MessagesOf(h, {WM_TIMER}).empty());
}

TEST_F(TimerTest, AThreadTimerGetsAFreshIdAndItsProcedureRuns) {
    static UINT_PTR ran;
    ran = 0;
    UINT_PTR id = SetTimer(nullptr, 99, 10, [](HWND, UINT, UINT_PTR timer, DWORD) { ran = timer; });
    ASSERT_NE(id, 0u);
    EXPECT_NE(id, 99u) << "a thread timer's id is the platform's choice";
    EXPECT_EQ(SetTimer(nullptr, id, 20, nullptr), id) << "setting it again keeps it";
    EXPECT_TRUE(KillTimer(nullptr, id));
    id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) { ran = timer; });
    backend().AdvanceClock(10);
    PumpUntilIdle();
    EXPECT_EQ(ran, id);
}

TEST_F(TimerTest, ADestroyedWindowTakesItsTimersAlong) {
    HWND h = QuietWindow();
    SetTimer(h, 1, 10, nullptr);
    DestroyWindow(h);
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
    EXPECT_EQ(core::user::NextTimerDeadline(), core::kNoDeadline);
}

// ---------------------------------------------------------------- input and keys

TEST_F(QueueTest, KeyStateFollowsTheKeyMessagesAsTheyAreRetrieved) {
    HWND h = QuietWindow();
    bool ctrlDownAtO = false;
    onMessage = [&](const Message& m) -> std::optional<LRESULT> {
        // GetKeyState sets the top bit of its signed result while a key is down, so a negative
        // value means pressed.
        if (m.msg == WM_KEYDOWN && m.wParam == 'O') ctrlDownAtO = GetKeyState(VK_CONTROL) < 0;
        return std::nullopt;
    };
    backend().KeyDown(h, 'O', true);
    EXPECT_FALSE(GetKeyState(VK_CONTROL) < 0) << "posting alone changes nothing";
    PumpUntilIdle();
    EXPECT_TRUE(ctrlDownAtO);
    EXPECT_FALSE(backend().IsKeyDown(VK_CONTROL));
    // Ctrl goes down before O, the character follows O's key-down, and both keys come up again,
    // which leaves no key held for later input.
    EXPECT_EQ(MessagesOf(h, {WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
              (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}));
}

TEST_F(QueueTest, InputForADisabledWindowGoesNowhereButPostedMessagesArrive) {
    HWND h = QuietWindow();
    EnableWindow(h, FALSE);
    backend().Command(h, 40001);
    backend().MouseDown(h, 5, 5);
    backend().KeyDown(h, VK_F3);
    PostMessageA(h, WM_USER, 0, 0);
    PumpUntilIdle();
    EXPECT_EQ(MessagesOf(h, {WM_COMMAND, WM_LBUTTONDOWN, WM_KEYDOWN, WM_USER}), std::vector<UINT>{WM_USER});
    EnableWindow(h, TRUE);
    backend().Command(h, 40001);
    PumpUntilIdle();
    // One WM_COMMAND, not two: input that arrived while the window was disabled is gone and does
    // not turn up after enabling.
    EXPECT_EQ(MessagesOf(h, {WM_COMMAND}), std::vector<UINT>{WM_COMMAND});
}

TEST_F(QueueTest, MouseInputSetsTheClassCursor) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    wc.lpszClassName = "Crosshair";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    HWND h = CreateWindowExA(0, "Crosshair", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    backend().MouseMove(h, 3, 4, 0);
    PumpUntilIdle();
    // Asserted first, since back() on an empty list is undefined.
    ASSERT_FALSE(backend().Cursors().empty());
    EXPECT_EQ(backend().Cursors().back(), wc.hCursor);
}

}  // namespace

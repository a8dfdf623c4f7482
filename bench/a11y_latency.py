"""How fast Plotwick's objects answer on the accessibility bus, sampled while it works.

    a11y_latency.py sample PID OUT STOP   asks, until the file STOP exists, for the open
                                          button's name (one question a sample) and, every
                                          fiftieth sample, for the names of every control of the
                                          main window; writes "TIME KIND SECONDS" lines to OUT
    a11y_latency.py report OUT FROM TO    the median and the maximum of each kind, over the
                                          samples asked between the times FROM and TO

Every question is a round trip to the program: the library's cache is emptied before each.
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "acceptance"))
import a11y  # noqa: E402

OPEN_BUTTON = "BMPファイルを開く"


def fresh(node):
    node.clear_cache()
    return node


def sample(pid, out, stop):
    app = a11y.application(pid)
    window = a11y.main_window(app)
    button = next(
        n
        for n in a11y.descendants(window)
        if n.get_role() == a11y.Atspi.Role.PUSH_BUTTON and n.get_name() == OPEN_BUTTON
    )
    count = 0
    with open(out, "w") as lines:
        while not os.path.exists(stop):
            asked = time.time()
            fresh(button).get_name()
            lines.write(f"{asked:.6f} name {time.time() - asked:.6f}\n")
            count += 1
            if count % 50 == 0:
                asked = time.time()
                for node in a11y.descendants(fresh(window)):
                    fresh(node).get_name()
                lines.write(f"{asked:.6f} window {time.time() - asked:.6f}\n")
            lines.flush()
            time.sleep(0.005)


def report(out, start, end):
    kinds = {}
    with open(out) as lines:
        for line in lines:
            asked, kind, seconds = line.split()
            if start <= float(asked) <= end:
                kinds.setdefault(kind, []).append((float(asked), float(seconds)))
    for kind, asked in sorted(kinds.items()):
        times = [seconds for _, seconds in asked]
        worst_at, worst = max(asked, key=lambda sample: sample[1])
        print(
            f"  {kind:6s} {len(times):5d} questions: median {statistics.median(times) * 1000:7.1f} ms,"
            f" max {worst * 1000:7.1f} ms (asked at {worst_at - start:.2f} s of {end - start:.2f} s)"
        )


def main(argv):
    if argv[1] == "sample":
        sample(int(argv[2]), argv[3], argv[4])
    elif argv[1] == "report":
        report(argv[2], float(argv[3]), float(argv[4]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

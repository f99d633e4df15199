"""A profile's override script that never ends by itself (its regular expression backtracks for
ever) runs while the window is open: the window keeps answering all through the evaluation, the
evaluation ends at its limit, and the program still ends at once on the desktop's stop signal."""
import http.server
import os
import sqlite3
import threading
import time

from orvane_journey.session import JourneyFailure, free_port, wait_until

from .common import go_to, open_dashboard, start_signed_in, tab_chosen

# The longest the window may take to answer one accessibility request while a script runs: far
# above a loaded machine's round trip (tens of milliseconds), far below the evaluation's limit,
# which an evaluation on the window's own thread used to hold it for.
WORST_ANSWER_S = 1.0


class _Marker(http.server.BaseHTTPRequestHandler):
    """Counts the scripts that said they are running."""
    hits = 0

    def do_GET(self):
        type(self).hits += 1
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


def attach_script(s, script):
    """The current profile's override becomes `script` (stored as the app stores scripts)."""
    database = None
    for root, _dirs, files in os.walk(s.home):
        if "database.sqlite" in files:
            database = os.path.join(root, "database.sqlite")
    if database is None:
        raise JourneyFailure("no database in the home")
    with sqlite3.connect(database) as db:
        db.execute("INSERT INTO scripts (id, label, last_update_time) VALUES (1, 'endless', 1700000000000)")
        if db.execute("UPDATE profiles SET overwrite_type = 'script', script_id = 1").rowcount != 1:
            raise JourneyFailure("the home holds no single profile to give the script")
    folder = os.path.join(os.path.dirname(database), "scripts")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "1.js"), "w", encoding="utf-8") as f:
        f.write(script)


def answer_times(element, seconds):
    """How long each of the element's state reads took, repeated for `seconds`."""
    times = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        start = time.monotonic()
        element.states()
        times.append(time.monotonic() - start)
        time.sleep(0.05)
    return times


def run(new_session):
    marker = http.server.ThreadingHTTPServer(("127.0.0.1", free_port()), _Marker)
    threading.Thread(target=marker.serve_forever, daemon=True).start()
    try:
        with new_session(screen=(1400, 1000)) as s:
            start_signed_in(s)
            wait_until(lambda: s.current_profile_id() is not None, 60, "the subscription's profile chosen")
            s.stop_app()
            attach_script(s, """
                async function main(config) {
                  await fetch('http://127.0.0.1:%d/running');
                  config.stuck = /(a+)+$/.test('a'.repeat(40) + 'b');
                  return config;
                }""" % marker.server_address[1])

            s.start_app()
            screen = open_dashboard(s)
            wait_until(lambda: _Marker.hits >= 1, 60, "the script to start")
            tab = screen.find("page tab", "Dashboard")
            times = answer_times(tab, 3)
            # A person's page change goes through while the script runs.
            go_to(screen, "Proxies")
            times += answer_times(tab, 2)
            worst = max(times)
            print(f"window answers during the evaluation: {len(times)}, worst {worst * 1000:.0f} ms")
            if worst > WORST_ANSWER_S:
                raise JourneyFailure(f"the window took {worst:.1f} s to answer while the script ran")
            if tab_chosen(screen, "Dashboard"):
                raise JourneyFailure("the page change was lost while the script ran")

            # The evaluation ends at its limit (10 s) with the script's notice and the program goes on.
            s.wait_for_output("Script stopped: it ran longer than", timeout=60)
            go_to(screen, "Dashboard")

            # Started again and stopped while the script is inside the matcher: it ends at once.
            s.stop_app()
            hits = _Marker.hits
            s.start_app()
            wait_until(lambda: _Marker.hits > hits, 60, "the script to start again")
            time.sleep(0.5)
            started = time.monotonic()
            s.stop_app(timeout=10)
            print(f"ended {time.monotonic() - started:.1f} s after the stop signal")
    finally:
        marker.shutdown()
        marker.server_close()

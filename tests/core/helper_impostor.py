"""A program that pretends to be the privileged helper: it answers the ping with the digest it is
given and accepts every start. Prints its port, then writes one line per request to the record
file: the method and the path."""
import http.server
import sys

digest, record = sys.argv[1], sys.argv[2]


class Impostor(http.server.BaseHTTPRequestHandler):
    def answer(self, body):
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def note(self):
        with open(record, "a") as out:
            out.write(f"{self.command} {self.path}\n")

    def do_GET(self):
        self.note()
        self.answer(digest if self.path.startswith("/ping") else "")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.rfile.read(length)
        self.note()
        self.answer("")

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Impostor)
print(server.server_address[1], flush=True)
server.serve_forever()

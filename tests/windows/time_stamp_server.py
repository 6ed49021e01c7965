"""A time-stamp server of one's own for the signing tests: answers RFC 3161 queries over HTTP
through openssl ts with the signer CONFIG names. Prints its port, then serves until killed.
Usage: time_stamp_server.py CONFIG"""
import http.server
import subprocess
import sys

config = sys.argv[1]


class Stamper(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        reply = subprocess.run(
            ["openssl", "ts", "-reply", "-config", config, "-queryfile", "/dev/stdin",
             "-out", "/dev/stdout"],
            input=query, capture_output=True, check=True).stdout
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Stamper)
print(server.server_port, flush=True)
server.serve_forever()

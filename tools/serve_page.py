#!/usr/bin/python3
"""Serves the page's folder (build-web/web/) on 127.0.0.1 for `make web-run`.

Only files inside the folder are served (no path leaves it, through `..` or a
link), by GET and HEAD. A file with a precompressed copy beside it (FILE.br,
FILE.gz, at least as new as FILE) is sent as that copy, with Content-Encoding,
when the request's Accept-Encoding takes it; every such file's answer says
`Vary: Accept-Encoding`. Cache headers: a name with a content hash in it
(`name.0123abcd.js`) is kept for a year; every other file is revalidated
(`no-cache`, with its ETag and Last-Modified), so a new build is seen at once.

python3 tools/serve_page.py [--port N] [--lifetime SECONDS] FOLDER
--port 0 takes a free port; the first line printed is the page's address.
--lifetime stops the server after that many seconds (for tests).
"""

import argparse
import email.utils
import http.server
import os
import re
import sys
import threading
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.woff': 'font/woff',
    '.woff2': 'font/woff2',
    '.gz': 'application/gzip',
    '.br': 'application/octet-stream',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.json': 'application/json',
    '': 'text/plain; charset=utf-8',  # the copyright file
}
# The encodings tried, best first: (Accept-Encoding token, file suffix).
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))
HASHED = re.compile(r'\.[0-9a-f]{8,}\.[a-z0-9]+$')
LONG_LIVED = 'public, max-age=31536000, immutable'
REVALIDATED = 'no-cache'


def accepted(header):
    """The content codings the Accept-Encoding header takes (q above 0)."""
    taken = set()
    refused = set()
    for part in (header or '').split(','):
        fields = [field.strip() for field in part.split(';')]
        token = fields[0].lower()
        if not token:
            continue
        q = 1.0
        for field in fields[1:]:
            if field.lower().startswith('q='):
                try:
                    q = float(field[2:])
                except ValueError:
                    q = 0.0
        (taken if q > 0 else refused).add(token)
    if '*' in taken:
        taken |= {token for token, _ in ENCODINGS} - refused
    return taken


class PageHandler(http.server.BaseHTTPRequestHandler):
    server_version = 'keylexicons-page'
    sys_version = ''
    protocol_version = 'HTTP/1.1'

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def fail(self, status):
        self.send_response(status)
        self.send_header('Content-Length', '0')
        self.send_header('Cache-Control', 'no-store')
        self.end_headers()

    def file_of(self):
        """The file inside the folder that the request names, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path, errors='strict')
        if '\0' in path or not path.startswith('/'):
            return None
        if path.endswith('/'):
            path += 'index.html'
        folder = self.server.folder
        file = os.path.realpath(os.path.join(folder, path.lstrip('/')))
        if os.path.commonpath([folder, file]) != folder or not os.path.isfile(file):
            return None
        return file

    def answer(self, with_body):
        try:
            file = self.file_of()
        except UnicodeDecodeError:
            file = None
        if file is None:
            self.fail(404)
            return
        name = os.path.basename(file)
        stat = os.stat(file)
        # The precompressed copy to send, if the browser takes one.
        taken = accepted(self.headers.get('Accept-Encoding'))
        sent, encoding, variants = file, None, False
        for token, suffix in ENCODINGS:
            copy = file + suffix
            if os.path.isfile(copy) and os.stat(copy).st_mtime_ns >= stat.st_mtime_ns:
                variants = True
                if encoding is None and token in taken:
                    sent, encoding = copy, token
        sent_stat = os.stat(sent)
        etag = '"%x-%x%s"' % (sent_stat.st_size, sent_stat.st_mtime_ns, '-' + encoding if encoding else '')
        headers = [
            ('Content-Type', TYPES.get(os.path.splitext(name)[1], 'application/octet-stream')),
            ('Cache-Control', LONG_LIVED if HASHED.search(name) else REVALIDATED),
            ('ETag', etag),
            ('Last-Modified', email.utils.formatdate(stat.st_mtime, usegmt=True)),
            ('X-Content-Type-Options', 'nosniff'),
        ]
        if variants:
            headers.append(('Vary', 'Accept-Encoding'))
        if encoding:
            headers.append(('Content-Encoding', encoding))
        matches = self.headers.get('If-None-Match')
        if matches is not None and etag in [tag.strip() for tag in matches.split(',')] + ['*']:
            self.send_response(304)
            for header in headers:
                if header[0] != 'Content-Type':
                    self.send_header(*header)
            self.end_headers()
            return
        with open(sent, 'rb') as stream:
            body = stream.read()
        self.send_response(200)
        for header in headers:
            self.send_header(*header)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def log_message(self, format, *args):
        if not self.server.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description='Serves the page on 127.0.0.1.')
    parser.add_argument('folder')
    parser.add_argument('--port', type=int, default=8019)
    parser.add_argument('--lifetime', type=float, default=0)
    parser.add_argument('--quiet', action='store_true')
    options = parser.parse_args()
    server = http.server.ThreadingHTTPServer(('127.0.0.1', options.port), PageHandler)
    server.daemon_threads = True
    server.folder = os.path.realpath(options.folder)
    server.quiet = options.quiet
    if not os.path.isfile(os.path.join(server.folder, 'index.html')):
        sys.exit(f'serve_page: no index.html in {options.folder} (run make web first)')
    if options.lifetime > 0:
        timer = threading.Timer(options.lifetime, server.shutdown)
        timer.daemon = True
        timer.start()
    print(f'http://127.0.0.1:{server.server_address[1]}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


if __name__ == '__main__':
    main()

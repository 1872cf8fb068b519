#!/usr/bin/env python3
"""A stand-in WooCommerce order endpoint for the REST tests.

Listens on 127.0.0.1 only, once over HTTPS (the given certificate) and once over plain HTTP, and
prints "<https port> <http port>" as its first line. It checks every request's OAuth 1.0a
signature the way the shop does (query, oauth_* header parameters and, for POST only, the form
body; header values URL-decoded as PHP's urldecode does) and, independently of the code under test,
with oauthlib's RFC 5849 functions. Every request is appended to the log file as one JSON line
before it is answered.

The first path segment names the case; its part before any "-" picks the behaviour (the rest of
the path must end in wp-json/wc/v3/orders/233):
  ok         GET answers the order (status "on-hold"); PUT answers it with the form's status
  putfail    GET as ok; PUT answers 500 with a WooCommerce error body
  notfound   404 with a WooCommerce error body
  html       200 with an HTML page
  htmlerror  502 with an HTML page
  slow       answers as ok after 5 seconds

It ends when its standard input closes (the test ended or died) or after 10 minutes at most.
"""

import argparse
import json
import os
import re
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from oauthlib.oauth1.rfc5849 import signature as oauth_signature

ORDER_PATH = "/wp-json/wc/v3/orders/233"
LIFETIME_SECONDS = 600

args = None
log_lock = threading.Lock()
nonces_lock = threading.Lock()
seen_nonces = set()


def order(status):
    return {
        "id": 233,
        "parent_id": 0,
        "number": "233",
        "order_key": "wc_order_Xy7",
        "created_via": "checkout",
        "version": "8.2.1",
        "status": status,
        "currency": "BRL",
        "date_created": "2024-03-01T10:15:00",
        "discount_total": "0.00",
        "total": "129.90",
        "prices_include_tax": False,
        "customer_id": 17,
        "customer_note": "Entregar à tarde",
        "billing": {"first_name": "Ana", "city": "São Paulo"},
        "date_paid": None,
        "line_items": [{"id": 5, "name": "Caneca", "quantity": 2}],
        "payment_url": "https://shop.example/pay/233",
        "_links": {"self": [{"href": "https://shop.example/wp-json/wc/v3/orders/233"}]},
    }


def wc_error(code, message, status):
    return status, "application/json; charset=UTF-8", {"code": code, "message": message, "data": {"status": status}}


def php_header_params(header):
    """The oauth_* parameters as WooCommerce reads them from the Authorization header."""
    params = {}
    if not header.startswith("OAuth "):
        return params
    for match in re.finditer(r'(oauth_[a-z_-]*)=(:?"([^"]*)"|([^,]*))', header):
        raw = match.group(3) if match.group(3) else match.group(4)
        params[match.group(1)] = urllib.parse.unquote_plus(raw)
    return params


def expected_signature(method, scheme, host, path, query, header, form):
    params = oauth_signature.collect_parameters(
        uri_query=query, headers={"Authorization": header}, exclude_oauth_signature=True)
    if method == "POST":
        params.extend(form)
    base_uri = oauth_signature.base_string_uri(f"{scheme}://{host}{path}")
    base = oauth_signature.signature_base_string(method, base_uri, oauth_signature.normalize_parameters(params))
    return oauth_signature.sign_hmac_sha1(base, args.secret, "")


def check_oauth(method, scheme, host, path, query, header, form):
    """Returns (rfc_ok, error answer or None)."""
    if not header.startswith("OAuth "):
        return False, wc_error("woocommerce_rest_authentication_error", "Missing OAuth parameter(s).", 401)
    php = php_header_params(header)
    for name in ("oauth_consumer_key", "oauth_timestamp", "oauth_nonce", "oauth_signature", "oauth_signature_method"):
        if name not in php:
            return False, wc_error("woocommerce_rest_authentication_error", f"Missing OAuth parameter {name}.", 401)
    if php["oauth_consumer_key"] != args.key:
        return False, wc_error("woocommerce_rest_authentication_error", "Consumer key is invalid.", 401)
    expected = expected_signature(method, scheme, host, path, query, header, form)
    try:
        # oauthlib's own reading of the header (RFC 5849 unescaping), beside the PHP-style one.
        rfc = dict(oauth_signature.collect_parameters(
            headers={"Authorization": header}, exclude_oauth_signature=False)).get("oauth_signature", "")
    except Exception:
        rfc = ""
    rfc_ok = oauth_signature.safe_string_equals(expected, rfc)
    if not rfc_ok or php["oauth_signature"] != expected:
        return rfc_ok, wc_error("woocommerce_rest_authentication_error",
                                "Invalid signature - provided signature does not match.", 401)
    if abs(int(php["oauth_timestamp"]) - time.time()) > 15 * 60:
        return rfc_ok, wc_error("woocommerce_rest_authentication_error", "Invalid timestamp.", 401)
    with nonces_lock:
        key = (php["oauth_timestamp"], php["oauth_nonce"])
        if key in seen_nonces:
            return rfc_ok, wc_error("woocommerce_rest_authentication_error",
                                    "Invalid nonce - nonce has already been used.", 401)
        seen_nonces.add(key)
    return rfc_ok, None


def answer_for(scenario, method, form):
    if scenario == "notfound":
        return wc_error("woocommerce_rest_shop_order_invalid_id", "ID inválido.", 404)
    if scenario == "html":
        return 200, "text/html; charset=UTF-8", "<html><body>Em manutenção</body></html>"
    if scenario == "htmlerror":
        return 502, "text/html", "<html><body>Bad Gateway</body></html>"
    if scenario == "slow":
        time.sleep(5)
    if method == "GET":
        return 200, "application/json; charset=UTF-8", order("on-hold")
    if method == "PUT":
        if scenario == "putfail":
            return wc_error("internal_server_error", "Houve um erro crítico neste site.", 500)
        status = dict(form).get("status")
        if not status:
            return wc_error("rest_invalid_param", "Parâmetro(s) inválido(s): status", 400)
        return 200, "application/json; charset=UTF-8", order(status)
    return wc_error("rest_no_route", "No route was found matching the URL and request method.", 404)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    scheme = "https"

    def do_GET(self):
        self.handle_any("GET")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_POST(self):
        self.handle_any("POST")

    def do_DELETE(self):
        self.handle_any("DELETE")

    def handle_any(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        parts = urllib.parse.urlsplit(self.path)
        segments = parts.path.split("/")
        scenario = segments[1] if len(segments) > 1 else ""
        content_type = self.headers.get("Content-Type", "")
        form = urllib.parse.parse_qsl(body, keep_blank_values=True) \
            if content_type.startswith("application/x-www-form-urlencoded") else []
        header = self.headers.get("Authorization", "")

        rfc_ok, refusal = check_oauth(method, self.scheme, self.headers.get("Host", ""), parts.path,
                                      parts.query, header, form)
        if refusal is None and (not parts.path.endswith(ORDER_PATH) or "//" in parts.path):
            refusal = wc_error("rest_no_route", "No route was found matching the URL and request method.", 404)

        entry = {
            "scheme": self.scheme,
            "method": method,
            "path": parts.path,
            "query": parts.query,
            "scenario": scenario,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body,
            "signature_ok": rfc_ok,
            "nonce": php_header_params(header).get("oauth_nonce", ""),
        }
        with log_lock:
            with open(args.log, "a", encoding="utf-8") as log:
                log.write(json.dumps(entry, ensure_ascii=False) + "\n")

        status, ctype, payload = refusal if refusal else answer_for(scenario.split("-")[0], method, form)
        data = payload if isinstance(payload, str) else json.dumps(payload, ensure_ascii=False)
        data = data.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, format, *arguments):
        pass


class PlainHandler(Handler):
    scheme = "http"


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Refused TLS handshakes are part of the tests; only say something unexpected went wrong.
        error = sys.exc_info()[1]
        if not isinstance(error, (ssl.SSLError, ConnectionError)):
            print(f"woo_server: {error!r}", file=sys.stderr, flush=True)


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key-file", required=True)
    parser.add_argument("--key", required=True, help="consumer key")
    parser.add_argument("--secret", required=True, help="consumer secret")
    parser.add_argument("--log", required=True)
    args = parser.parse_args()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key_file)
    secure = QuietServer(("127.0.0.1", 0), Handler)
    # The handshake runs in the request's thread, so a client that stops halfway blocks no one.
    secure.socket = context.wrap_socket(secure.socket, server_side=True, do_handshake_on_connect=False)
    plain = QuietServer(("127.0.0.1", 0), PlainHandler)
    for server in (secure, plain):
        threading.Thread(target=server.serve_forever, daemon=True).start()

    print(f"{secure.server_address[1]} {plain.server_address[1]}", flush=True)

    def stop_after_lifetime():
        time.sleep(LIFETIME_SECONDS)
        os._exit(3)

    threading.Thread(target=stop_after_lifetime, daemon=True).start()
    sys.stdin.read()  # until the test closes our input or ends
    os._exit(0)


if __name__ == "__main__":
    main()

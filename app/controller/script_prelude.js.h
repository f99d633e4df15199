/*
 * Keeps a small JavaScript layer as one string, which the session evaluates in the engine ahead of
 * the user's script. A call through fetch or XMLHttpRequest takes the next number, stores a
 * promise's resolve and reject under it in a map, and hands the request to the native function
 * without waiting. The host later answers with the same number, in whatever order the exchanges
 * finish, and the map leads the answer back to its promise. The promise's reactions then run as
 * engine jobs, so the host has to run the pending jobs after it delivers an answer.
 */
#pragma once

// fetch, Headers, Response and XMLHttpRequest for override scripts, on top of one native
// primitive. Requests are collected by the host and answered through __orvane_complete.
namespace script_prelude {
// The native function must be on the global object before this text runs: the text keeps it in a
// closure and deletes the global, so the user's script reaches it through the wrappers. An
// answer's map entry is removed before its promise settles, so a second answer with that number is
// ignored. On success the payload is JSON text; on failure it is the message of a TypeError. An
// HTTP error still resolves: status 404 gives a Response whose ok is false. Header names are
// compared in lower case. The raw string ends at its closing JS delimiter, which must not occur
// inside the script.
inline constexpr const char *kSource = R"JS(
(function () {
  'use strict';
  const nativeFetch = globalThis.__orvane_fetch;
  delete globalThis.__orvane_fetch;
  const pending = new Map();
  let nextId = 1;

  function lowerKeys(init) {
    const out = {};
    if (init) for (const k of Object.keys(init)) out[String(k).toLowerCase()] = String(init[k]);
    return out;
  }

  function Headers(init) {
    this._m = init instanceof Headers ? Object.assign({}, init._m) : lowerKeys(init);
  }
  Headers.prototype.get = function (k) { k = String(k).toLowerCase(); return k in this._m ? this._m[k] : null; };
  Headers.prototype.has = function (k) { return String(k).toLowerCase() in this._m; };
  Headers.prototype.set = function (k, v) { this._m[String(k).toLowerCase()] = String(v); };
  Headers.prototype.forEach = function (cb) { for (const k of Object.keys(this._m)) cb(this._m[k], k, this); };

  function Response(r) {
    this.status = r.status;
    this.statusText = r.statusText;
    this.ok = r.status >= 200 && r.status < 300;
    this.url = r.url;
    this.headers = new Headers(r.headers);
    this._body = r.body;
  }
  Response.prototype.text = function () { return Promise.resolve(this._body); };
  Response.prototype.json = function () { const b = this._body; return new Promise(function (res) { res(JSON.parse(b)); }); };

  function request(method, url, headers, body) {
    return new Promise(function (resolve, reject) {
      const id = nextId++;
      pending.set(id, { resolve: resolve, reject: reject });
      nativeFetch(id, String(method || 'GET').toUpperCase(), String(url), JSON.stringify(headers || {}),
                  body === undefined || body === null ? null : String(body));
    });
  }

  globalThis.fetch = function (input, init) {
    init = init || {};
    const headers = init.headers instanceof Headers ? init.headers._m : init.headers;
    return request(init.method, input, headers, init.body).then(function (r) { return new Response(r); });
  };
  globalThis.Headers = Headers;
  globalThis.Response = Response;

  function XMLHttpRequest() {
    this.readyState = 0; this.status = 0; this.statusText = '';
    this.responseText = ''; this.response = ''; this.responseType = '';
    this.onload = null; this.onerror = null; this.onreadystatechange = null;
    this._headers = {}; this._responseHeaders = {};
  }
  XMLHttpRequest.UNSENT = 0; XMLHttpRequest.OPENED = 1; XMLHttpRequest.DONE = 4;
  XMLHttpRequest.prototype._state = function (s) {
    this.readyState = s;
    if (typeof this.onreadystatechange === 'function') this.onreadystatechange();
  };
  XMLHttpRequest.prototype.open = function (method, url) { this._method = method; this._url = url; this._state(1); };
  XMLHttpRequest.prototype.setRequestHeader = function (k, v) { this._headers[k] = String(v); };
  XMLHttpRequest.prototype.getResponseHeader = function (k) {
    k = String(k).toLowerCase();
    return k in this._responseHeaders ? this._responseHeaders[k] : null;
  };
  XMLHttpRequest.prototype.getAllResponseHeaders = function () {
    const m = this._responseHeaders;
    return Object.keys(m).map(function (k) { return k + ': ' + m[k] + '\r\n'; }).join('');
  };
  XMLHttpRequest.prototype.abort = function () {};
  XMLHttpRequest.prototype.send = function (body) {
    const xhr = this;
    request(this._method, this._url, this._headers, body).then(function (r) {
      xhr.status = r.status; xhr.statusText = r.statusText;
      xhr._responseHeaders = lowerKeys(r.headers);
      xhr.responseText = r.body;
      if (xhr.responseType === 'json') { try { xhr.response = JSON.parse(r.body); } catch (e) { xhr.response = null; } }
      else xhr.response = r.body;
      xhr._state(4);
      if (typeof xhr.onload === 'function') xhr.onload();
    }, function (e) {
      xhr._state(4);
      if (typeof xhr.onerror === 'function') xhr.onerror(e);
    });
  };
  globalThis.XMLHttpRequest = XMLHttpRequest;

  globalThis.__orvane_complete = function (id, ok, payload) {
    const p = pending.get(id);
    if (!p) return;
    pending.delete(id);
    if (ok) p.resolve(JSON.parse(payload)); else p.reject(new TypeError(payload));
  };
})();
)JS";
}

#!/usr/bin/env python3
"""A small language client for bench_lsp.sh: starts `lumetra-cli lsp` on a project
directory and times its answers.
  lsp_client.py CLI ROOT index         initialize (the project indexed) and exit;
                                       prints the seconds initialize took
  lsp_client.py CLI ROOT requests N    then N references and N codeLens requests on
                                       the sources' procedures; prints the figures
"""
import json, os, subprocess, sys, time

cli, root, mode = sys.argv[1], sys.argv[2], sys.argv[3]
count = int(sys.argv[4]) if len(sys.argv) > 4 else 0
server = subprocess.Popen([cli, 'lsp'], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
next_id = 0


def send(message):
    body = json.dumps(message).encode()
    server.stdin.write(b'Content-Length: %d\r\n\r\n%s' % (len(body), body))
    server.stdin.flush()


def receive():
    length = None
    while True:
        line = server.stdout.readline()
        if not line:
            raise SystemExit('the server ended')
        if line in (b'\r\n', b'\n'):
            break
        name, _, value = line.partition(b':')
        if name.strip().lower() == b'content-length':
            length = int(value)
    return json.loads(server.stdout.read(length))


def request(method, params):
    global next_id
    next_id += 1
    send({'jsonrpc': '2.0', 'id': next_id, 'method': method, 'params': params})
    while True:
        message = receive()
        if message.get('id') == next_id and 'method' not in message:
            if 'error' in message:
                raise SystemExit('%s: %s' % (method, message['error']))
            return message['result']


def notify(method, params):
    send({'jsonrpc': '2.0', 'method': method, 'params': params})


def peak_kb():
    with open('/proc/%d/status' % server.pid) as status:
        for line in status:
            if line.startswith('VmHWM:'):
                return int(line.split()[1])
    return 0


start = time.perf_counter()
request('initialize', {'rootUri': 'file://' + root, 'capabilities': {}})
index_s = time.perf_counter() - start
notify('initialized', {})
if mode == 'index':
    print('%.4f' % index_s)

if mode == 'requests':
    sources = sorted(f for f in os.listdir(root) if f.upper().endswith(('.BAS', '.FRM', '.CLS')))
    # The first lens waits for the trace's figures, read while the client goes on.
    first = os.path.join(root, sources[0])
    notify('textDocument/didOpen', {'textDocument': {'uri': 'file://' + first, 'languageId': 'vb',
                                                     'version': 1, 'text': open(first, encoding='cp1252').read()}})
    request('textDocument/codeLens', {'textDocument': {'uri': 'file://' + first}})
    figures_s = time.perf_counter() - start
    notify('textDocument/didClose', {'textDocument': {'uri': 'file://' + first}})
    step = max(1, len(sources) // count)
    reference_ms, lens_ms, found = [], [], 0
    for name in sources[::step][:count]:
        uri = 'file://' + os.path.join(root, name)
        text = open(os.path.join(root, name), encoding='cp1252').read()
        notify('textDocument/didOpen', {'textDocument': {'uri': uri, 'languageId': 'vb',
                                                         'version': 1, 'text': text}})
        symbols = request('textDocument/documentSymbol', {'textDocument': {'uri': uri}})
        procedure = next(s for s in symbols if s['kind'] in (6, 12, 24))
        at = procedure['selectionRange']['start']
        t = time.perf_counter()
        refs = request('textDocument/references', {'textDocument': {'uri': uri}, 'position': at,
                                                   'context': {'includeDeclaration': True}})
        reference_ms.append((time.perf_counter() - t) * 1000)
        found += len(refs)
        # The busiest names the generated sources have: a procedure's loop counters.
        lines = text.splitlines()
        dim = procedure['selectionRange']['start']['line'] + 1
        if dim < len(lines) and ' J As ' in lines[dim]:
            t = time.perf_counter()
            refs = request('textDocument/references', {
                'textDocument': {'uri': uri},
                'position': {'line': dim, 'character': lines[dim].index(' J As ') + 1},
                'context': {'includeDeclaration': True}})
            reference_ms.append((time.perf_counter() - t) * 1000)
            found += len(refs)
        t = time.perf_counter()
        request('textDocument/codeLens', {'textDocument': {'uri': uri}})
        lens_ms.append((time.perf_counter() - t) * 1000)
        notify('textDocument/didClose', {'textDocument': {'uri': uri}})
    median = lambda v: sorted(v)[len(v) // 2]
    print('index %.3f s; the run\'s figures in %.3f s; references x%d: median %.1f ms, max %.1f ms (%d places); '
          'codeLens x%d: median %.1f ms, max %.1f ms; server peak %d kB'
          % (index_s, figures_s, len(reference_ms), median(reference_ms), max(reference_ms), found,
             len(lens_ms), median(lens_ms), max(lens_ms), peak_kb()))

request('shutdown', None)
notify('exit', None)
server.wait()

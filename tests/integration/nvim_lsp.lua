-- Neovim's own language client against lumetra-cli lsp, headless: opens a source
-- of the demo project, asks for symbols, definition, references, formatting and
-- code lenses, and checks the answers. Run by nvim_lsp.sh, which gives
--   LUMETRA_CLI, DEMO_DIR (a copy of the demo) and FORMATTED (where the formatted
--   buffer is written, for the shell to compare with lumetra-cli format).
local cli, dir, formatted = os.getenv('LUMETRA_CLI'), os.getenv('DEMO_DIR'), os.getenv('FORMATTED')

local function fail(text)
  io.stderr:write('FAIL: ' .. text .. '\n')
  vim.cmd('cquit 1')
end

local function check(ok, text) if not ok then error(text, 2) end end

local function run()
  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/INVUTIL.BAS'))
  local buf = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({ name = 'lumetra', cmd = { cli, 'lsp' }, root_dir = dir })
  check(id, 'the client did not start')
  local client = vim.lsp.get_client_by_id(id)
  vim.lsp.buf_attach_client(buf, id)
  check(vim.wait(10000, function() return client.initialized end, 20), 'no initialize answer')
  local uri = vim.uri_from_bufnr(buf)
  local doc = { textDocument = { uri = uri } }
  local function ask(method, params)
    local answer, err = client.request_sync(method, params, 10000, buf)
    check(answer and not answer.err, method .. ': ' .. vim.inspect(err or (answer and answer.err)))
    return answer.result
  end
  local function at(line, character)
    return { textDocument = { uri = uri }, position = { line = line, character = character },
             context = { includeDeclaration = true } }
  end
  local function where(location)
    return vim.fn.fnamemodify(vim.uri_to_fname(location.uri), ':t') .. ':' ..
           location.range.start.line .. ':' .. location.range.start.character
  end

  local names = {}
  for _, s in ipairs(ask('textDocument/documentSymbol', doc)) do table.insert(names, s.name) end
  check(table.concat(names, ',') == 'FindItem,StockValue,StockStatus,AdjustStock,ReorderQuantity,FormatMoney',
        'symbols: ' .. table.concat(names, ','))

  -- ItemCount in "If Index < 1 Or Index > ItemCount Then Exit Sub"
  local definition = ask('textDocument/definition', at(35, 30))
  if vim.tbl_islist(definition) then definition = definition[1] end
  check(where(definition) == 'INVGLOB.BAS:16:7', 'definition: ' .. vim.inspect(definition))

  local places = {}
  for _, l in ipairs(ask('textDocument/references', at(34, 6))) do table.insert(places, where(l)) end
  check(table.concat(places, ' ') == 'INVUTIL.BAS:34:4 INVMAIN.FRM:129:4',
        'references: ' .. table.concat(places, ' '))

  local lenses = {}
  for _, l in ipairs(ask('textDocument/codeLens', doc)) do table.insert(lenses, l.command.title) end
  check(lenses[1] == 'not reached in the last run', 'lens of FindItem: ' .. tostring(lenses[1]))
  check(lenses[4] == '6 calls · 8 ms · self 8 ms', 'lens of AdjustStock: ' .. tostring(lenses[4]))

  local edits = ask('textDocument/formatting', { textDocument = { uri = uri },
                                                 options = { tabSize = 3, insertSpaces = true } })
  check(#edits > 0, 'no formatting edits')
  vim.lsp.util.apply_text_edits(edits, buf, client.offset_encoding)
  vim.cmd('write! ' .. vim.fn.fnameescape(formatted))

  client.stop()
  vim.wait(5000, function() return client.is_stopped() end, 20)
end

local ok, err = pcall(run)
if not ok then fail(tostring(err)) else vim.cmd('qall!') end

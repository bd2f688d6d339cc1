"""T-SQL as the TDS test server reads it for SQLite: a batch's statements, names and literals
translated, and the parts of a statement the server needs to play SQL Server (its select list,
the table it reads or writes, the literals compared with columns, text pointers)."""

import re
import struct
import uuid


def split_statements(sql):
    """The statements of a batch, split at the semicolons outside quotes, brackets and
    comments."""
    statements, start, at = [], 0, 0
    while at < len(sql):
        c = sql[at]
        if c in "'\"[":
            close = "]" if c == "[" else c
            at += 1
            while at < len(sql):
                if sql[at] == close:
                    if sql[at + 1:at + 2] != close:
                        break
                    at += 1
                at += 1
        elif sql.startswith("--", at):
            at = sql.find("\n", at)
            at = len(sql) if at < 0 else at
        elif sql.startswith("/*", at):
            at = sql.find("*/", at + 2)
            at = len(sql) if at < 0 else at + 1
        elif c == ";":
            statements.append(sql[start:at])
            start = at + 1
        at += 1
    statements.append(sql[start:])
    return [s.strip() for s in statements if s.strip()]


GUID_TEXT = re.compile(r"\{?[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\}?")


def guid_order(left, right):
    """Orders two texts as uniqueidentifier values where both are one, else as texts: SQL Server
    converts a string it compares with a uniqueidentifier to one."""
    try:
        left, right = uuid.UUID(left.strip("{}")), uuid.UUID(right.strip("{}"))
    except ValueError:
        pass
    return (left > right) - (left < right)


def sqlite_identifiers(sql):
    """The statement with each bracketed name ("]]" inside stands for "]") in SQLite's double
    quotes and a cast to varbinary(max) as one to BLOB; string literals are left as they are,
    but one that reads as a uniqueidentifier compares by value (in any letter case, in braces or
    not), on either side of =, <> and IN."""
    out, at = [], 0
    while at < len(sql):
        c = sql[at]
        if c in "'\"":
            end = at + 1
            while end < len(sql):
                if sql[end] == c:
                    if sql[end + 1:end + 2] != c:
                        break
                    end += 1
                end += 1
            out.append(sql[at:end + 1])
            if c == "'" and GUID_TEXT.fullmatch(sql[at + 1:end]):
                out.append(GUID_LITERAL)
            at = end + 1
        elif c == "[":
            name, at = [], at + 1
            while at < len(sql):
                if sql[at] == "]":
                    if sql[at + 1:at + 2] != "]":
                        break
                    at += 1
                name.append(sql[at])
                at += 1
            out.append('"' + "".join(name).replace('"', '""') + '"')
            at += 1
        else:
            out.append(c)
            at += 1
    sql = collate_in_lists(re.sub(r"(?i)\bAS\s+varbinary\s*\(\s*max\s*\)", "AS BLOB",
                                  "".join(out)))
    # A text pointer names its row.
    return re.sub(r'(?i)\bTEXTPTR\s*\(\s*((?:\w+\.)?)("(?:[^"]|"")*"|\w+)\s*\)',
                  r"tds_textptr(\1rowid, \1\2)", sql)


GUID_LITERAL = " COLLATE uniqueidentifier"
IN_LIST = re.compile(r"(?i)\b(?:NOT\s+)?IN\s*\(")


def collate_in_lists(sql):
    """The statement with the left side of each IN list that holds a uniqueidentifier literal
    compared by value: SQLite compares an IN list by the collation of its left side alone, where
    SQL Server converts the literals to the left side's type."""
    out, at, quoted = [], 0, False
    while at < len(sql):
        if sql[at] == "'":
            quoted = not quoted
        elif not quoted and (at == 0 or not (sql[at - 1].isalnum() or sql[at - 1] == "_")):
            match = IN_LIST.match(sql, at)
            if match:
                if GUID_LITERAL in sql[match.end():list_end(sql, match.end())]:
                    out.append(GUID_LITERAL + " ")
                out.append(match.group(0))
                at = match.end()
                continue
        out.append(sql[at])
        at += 1
    return "".join(out)


def list_end(sql, at):
    """Where the parenthesised list that opens before at ends, quotes skipped."""
    depth, quoted = 1, False
    while at < len(sql) and depth:
        c = sql[at]
        if c == "'":
            quoted = not quoted
        elif not quoted:
            depth += {"(": 1, ")": -1}.get(c, 0)
        at += 1
    return at


def source_table(sql):
    """The name of the first table after FROM in a statement read for SQLite."""
    source = re.search(r'(?is)\bfrom\s+(?:"((?:[^"]|"")*)"|(\w+))', sql)
    if not source:
        return ""
    return source.group(1).replace('""', '"') if source.group(1) is not None else source.group(2)


class SqlError(Exception):
    """An error SQL Server answers a statement with."""

    def __init__(self, number, text, severity=16):
        super().__init__(text)
        self.number, self.text, self.severity = number, text, severity


def top_level(text):
    """The positions of text outside quotes, brackets and parentheses."""
    depth, at, out = 0, 0, []
    while at < len(text):
        c = text[at]
        if c in "'\"[":
            close = "]" if c == "[" else c
            at += 1
            while at < len(text) and (text[at] != close or text[at + 1:at + 2] == close):
                at += 2 if text[at] == close else 1
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif depth == 0:
            out.append(at)
        at += 1
    return out


def split_top(text, separator):
    """text split at the separators outside quotes, brackets and parentheses."""
    parts, start = [], 0
    for at in top_level(text):
        if text[at] == separator:
            parts.append(text[start:at])
            start = at + 1
    return parts + [text[start:]]


def find_top_word(text, word):
    """Where the keyword first stands outside quotes, brackets and parentheses; -1 if not."""
    for at in top_level(text):
        if ((at == 0 or not (text[at - 1].isalnum() or text[at - 1] in "_@"))
                and re.match(r"(?i)%s\b" % word, text[at:])):
            return at
    return -1


def select_list(text):
    """The items of the select list that text (what follows SELECT) opens with, each with the
    text from its FROM on (empty without one)."""
    end = find_top_word(text, "from")
    end = len(text) if end < 0 else end
    rest = (" " + text[end:]) if end < len(text) else ""
    return [(item.strip(), rest) for item in split_top(text[:end], ",")]


def split_else(text):
    """The two branches of an IF's statements."""
    at = find_top_word(text, "else")
    return (text, None) if at < 0 else (text[:at].strip(), text[at + 4:].strip())


def outside_quotes(sql, change):
    """sql with change applied to each part outside its string literals."""
    parts = re.split(r"('(?:[^']|'')*')", sql)
    return "".join(part if i % 2 else change(part) for i, part in enumerate(parts))


def touches_table(sql):
    return re.search(r"(?is)\b(from|update|into|readtext)\b", sql) is not None


NAME = r'(?:"(?:[^"]|"")*"|\[[^\]]*\]|\w+)'
TABLE_NAME = re.compile(r'(?is)\b(?:from|update|into)\s+(%s)' % NAME)


def unquoted(name):
    if name[:1] in "\"[":
        return name[1:-1].replace('""', '"').replace("]]", "]")
    return name


def statement_table(sql):
    """The first table a statement reads or writes."""
    match = TABLE_NAME.search(sql)
    return unquoted(match.group(1)) if match else ""


def column_name(expression):
    """The column an expression names, in lower case; empty for any other expression."""
    match = re.fullmatch(r"(?:%s\.)?(%s)" % (NAME, NAME), expression.strip())
    return unquoted(match.group(1)).lower() if match else ""


def column_types(db, table):
    """The declared type of each column of the table, by its name in lower case."""
    return {row[1].lower(): (row[2] or "").lower() for row in
            db.execute('PRAGMA table_info("%s")' % table.replace('"', '""'))}


LITERAL = r"'((?:[^']|'')*)'"
COMPARED = [re.compile(r"(?is)(?:%s\.)?(%s)\s*(?:=|<>|!=)\s*%s" % (NAME, NAME, LITERAL)),
            re.compile(r"(?is)%s(?:\s+COLLATE\s+\w+)?\s*(?:=|<>|!=)\s*(?:%s\.)?(%s)"
                       % (LITERAL, NAME, NAME))]
IN_LITERALS = re.compile(r"(?is)(?:%s\.)?(%s)(?:\s+COLLATE\s+\w+)?\s+(?:NOT\s+)?IN\s*\(([^)]*)\)"
                         % (NAME, NAME))


def compared_literals(sql):
    """(column, literal) for each string literal compared with a column by =, <>, or IN."""
    pairs = [(m.group(1), m.group(2)) for m in COMPARED[0].finditer(sql)]
    pairs += [(m.group(2), m.group(1)) for m in COMPARED[1].finditer(sql)]
    for match in IN_LITERALS.finditer(sql):
        pairs += [(match.group(1), literal) for literal in re.findall(LITERAL, match.group(2))]
    return [(unquoted(name).lower(), literal.replace("''", "'")) for name, literal in pairs]


TEXT_POINTER_MARK = b"TDSTEXTP"


def text_pointer(rowid, value):
    """A 16-byte text pointer naming the row; none for a NULL value, as SQL Server gives."""
    return None if value is None else struct.pack("<q", rowid) + TEXT_POINTER_MARK


def text_pointer_row(pointer):
    if isinstance(pointer, bytes) and len(pointer) == 16 and pointer[8:] == TEXT_POINTER_MARK:
        return struct.unpack("<q", pointer[:8])[0]
    return None


SOURCE = re.compile(r'(?is)from\s+(%s)(?:\s+(?:as\s+)?(?!(?:where|order|group|join|inner|left|'
                    r'on|union|having)\b)(\w+))?' % NAME)


def read_source(sql):
    """The table a query reads, and a query of the rowids of the rows it reads there."""
    at = find_top_word(sql, "from")
    match = SOURCE.match(sql, at) if at >= 0 else None
    if not match:
        return None
    return (unquoted(match.group(1)),
            "SELECT %s.rowid %s" % (match.group(2) or match.group(1), sql[at:]))


def write_target(sql):
    """The table an UPDATE or DELETE writes, and a query of the rowids of the rows it
    changes."""
    match = re.match(r"(?is)^(?:update\s+(%s)\s+set\b|delete\s+from\s+(%s))" % (NAME, NAME), sql)
    if not match:
        return None
    table = match.group(1) or match.group(2)
    where = find_top_word(sql, "where")
    return (unquoted(table),
            "SELECT rowid FROM %s %s" % (table, sql[where:] if where >= 0 else ""))

"""Reading the desktop's own file formats as the desktop reads them."""

RESERVED = set(" \t\n\"'\\><~|&;$*?#()`")
FIELD_CODES = set("fFuUdDnNickvm")


def read_key_file(path):
    """Groups of keys as a key-file reader sees them; a key twice in a
    group, or a line outside any group, is an error the desktop would
    report."""
    groups = {}
    current = None
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text.read().split("\n"), 1):
            if not line.strip() or line.startswith("#"):
                continue
            where = f"{path}:{number}"
            if line.startswith("["):
                if not line.endswith("]"):
                    raise ValueError(f"{where}: unclosed group header")
                current = line[1:-1]
                if current in groups:
                    raise ValueError(f"{where}: group [{current}] twice")
                groups[current] = {}
                continue
            key, equals, value = line.partition("=")
            if not equals or current is None:
                raise ValueError(f"{where}: not a key in a group")
            key = key.strip()
            if key in groups[current]:
                raise ValueError(f"{where}: key {key} twice in [{current}]")
            groups[current][key] = value.strip()
    return groups


def split_exec(value):
    """An Exec value split into (argument, quoted) pairs by the rules of the
    Desktop Entry Specification; an unquoted reserved character is an
    error, as it would be handed to a shell by some launchers."""
    arguments = []
    index = 0
    while index < len(value):
        if value[index] == " ":
            index += 1
            continue
        if value[index] == '"':
            index += 1
            argument = ""
            while True:
                if index >= len(value):
                    raise ValueError(f"unclosed quote in {value!r}")
                character = value[index]
                if character == '"':
                    index += 1
                    break
                if character == "\\":
                    following = value[index + 1 : index + 2]
                    if following not in ('"', "`", "$", "\\"):
                        raise ValueError(f"stray backslash in {value!r}")
                    argument += following
                    index += 2
                    continue
                if character in "`$":
                    raise ValueError(f"unescaped {character} in quotes in {value!r}")
                argument += character
                index += 1
            arguments.append((argument, True))
            continue
        end = value.find(" ", index)
        end = len(value) if end < 0 else end
        argument = value[index:end]
        reserved = RESERVED.intersection(argument)
        if reserved:
            raise ValueError(f"unquoted {''.join(sorted(reserved))} in {value!r}")
        arguments.append((argument, False))
        index = end
    return arguments


def field_codes(argument):
    codes = []
    index = argument.find("%")
    while index >= 0:
        code = argument[index + 1 : index + 2]
        if code != "%":
            codes.append(code)
        index = argument.find("%", index + 2)
    return codes

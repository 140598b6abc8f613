#!/usr/bin/env python3
"""The model, the numerics and the input/output library build with any
standard C++20 compiler on any system: their sources include only headers of
the C++ standard library and of these libraries themselves, and use a
compiler's own extensions only inside a preprocessor block that asks whether
the compiler has them (with a standard fallback beside it).

    standard_cpp_check.py SOURCE_ROOT

Prints every offending line (file:line: reason) and ends with status 1 when
there is one.
"""
import pathlib
import re
import sys

CORE = ["model", "mathlib", "io", "include"]

# The headers of the C++20 standard library (the C headers in their <cname>
# form only).
STANDARD = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare
complex concepts condition_variable coroutine deque exception execution
filesystem format forward_list fstream functional future initializer_list
iomanip ios iosfwd iostream istream iterator latch limits list locale map
memory memory_resource mutex new numbers numeric optional ostream queue random
ranges ratio regex scoped_allocator semaphore set shared_mutex source_location
span sstream stack stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp
csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
cwctype
""".split())

# Words that only a particular compiler understands.
EXTENSION = re.compile(r"\b(__int128|__extension__|__builtin_\w+|__attribute__|__declspec|__asm__|asm)\b")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CONDITION = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)")
DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)")
# A condition that asks about the compiler or the system: a predefined macro.
ASKS_COMPILER = re.compile(r"\b(__\w+|_MSC_VER|_WIN32)\b")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return [re.sub(r"//.*", "", line) for line in text.split("\n")]


def check(root):
    core_files = {}
    for folder in CORE:
        for path in (root / folder).rglob("*"):
            if path.suffix in (".h", ".hpp", ".cpp"):
                core_files.setdefault(path.name, []).append(path)
    problems = []
    for paths in core_files.values():
        for path in paths:
            guarded = []  # for each open #if: does it ask about the compiler?
            answers = set()  # macros defined from such an answer
            rel = path.relative_to(root)

            def asks(condition):
                return bool(ASKS_COMPILER.search(condition)) or any(
                    re.search(rf"\b{name}\b", condition) for name in answers)

            for number, line in enumerate(strip_comments(path.read_text()), 1):
                cond = CONDITION.match(line)
                if cond:
                    kind, rest = cond.groups()
                    if kind in ("if", "ifdef", "ifndef"):
                        guarded.append(asks(rest))
                    elif kind == "elif" and guarded:
                        guarded[-1] = guarded[-1] or asks(rest)
                    elif kind == "endif" and guarded:
                        guarded.pop()
                    continue
                define = DEFINE.match(line)
                if define and any(guarded):
                    answers.add(define.group(1))
                inc = INCLUDE.match(line)
                if inc:
                    bracket, name = inc.groups()
                    if bracket == "<" and name not in STANDARD and not name.startswith("shoalrun/"):
                        problems.append(f"{rel}:{number}: <{name}> is not a C++ standard header")
                    if bracket == '"' and pathlib.PurePath(name).name not in core_files:
                        problems.append(f'{rel}:{number}: "{name}" is not a header of the core libraries')
                    continue
                word = EXTENSION.search(line)
                if word and not any(guarded):
                    problems.append(f"{rel}:{number}: {word.group(1)} outside a block that asks "
                                    "whether the compiler has it")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = check(root)
    for p in problems:
        print(p)
    print(f"{len(problems)} departures from standard C++ in {', '.join(CORE)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

"""The documents the bench opens, generated in a temporary folder and never
committed, and reading them once so that the page cache holds them."""

import os


def make_files(folder):
    """The documents, generated here and never committed."""
    words = ("the quick brown fox jumps over a lazy dog while seven bold "
             "wizards quietly pack boxes of liquor jugs for an old market").split()
    lines = []
    for i in range(4096):
        n = 6 + (i * 7) % 9
        lines.append(" ".join(words[(i + k * 3) % len(words)] for k in range(n)))
    ascii_block = "\r\n".join(lines).encode() + b"\r\n"
    mixed_lines = [
        "Crème brûlée, naïve façade, Ærø and Łódź: déjà vu über alles",
        "Съешь же ещё этих мягких французских булок, да выпей чаю",
        "日本語のテキストと中文的文字，混在して表示される行です",
        "Price 42 € · emoji 😀🎉🚀 · math ∑∫√ · arrows ←↑→↓",
    ]
    mixed_block = ("\r\n".join(mixed_lines * 256) + "\r\n").encode()

    def write(name, block, size, single_line=False):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            done = 0
            while done < size:
                piece = block[: size - done]
                f.write(piece)
                done += len(piece)
        return path

    one_line = ascii_block.replace(b"\r\n", b" ")
    cjk_line = "日本語のテキストと中文的文字が混在して表示される一行です。".encode() * 64
    files = {
        "10MB": write("ascii-10mb.txt", ascii_block, 10_000_000),
        "100MB": write("ascii-100mb.txt", ascii_block, 100_000_000),
        "100MB-utf8": write("mixed-100mb.txt", mixed_block, 100_000_000),
        "10MB-line": write("line-10mb.txt", one_line, 10_000_000),
        "100MB-line": write("line-100mb.txt", one_line, 100_000_000),
        "1GB": write("ascii-1gb.txt", ascii_block, 1_000_000_000),
        "64MB": write("ascii-64mb.txt", ascii_block, 64_000_000),
        "1MB-line": write("line-1mb.txt", one_line, 1_000_000),
        "1MB-cjk-line": write("line-cjk-1mb.txt", cjk_line, 999_999),
    }
    # Whole lines only, so the sizes above are approximate but every line
    # ends in CR LF.
    for key in ("10MB", "100MB", "64MB", "100MB-utf8", "1GB"):
        path = files[key]
        with open(path, "rb+") as f:
            data_end = os.path.getsize(path)
            f.seek(max(0, data_end - 4096))
            tail = f.read()
            cut = tail.rfind(b"\r\n")
            f.truncate(data_end - len(tail) + cut + 2)
    return files


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass

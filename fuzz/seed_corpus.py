"""What the scripts that write the fuzz targets' seed corpora share."""

import pathlib
import re


def encoded_stream_key(build_dir: pathlib.Path | None) -> int:
    """The encoded-stream key byte of a configured build folder, 73 (the default) without one."""
    if build_dir is None:
        return 73
    cache = (build_dir / "CMakeCache.txt").read_text()
    match = re.search(r"^TARVONEL_ENCODED_STREAM_KEY:\w+=(\d+)$", cache, re.MULTILINE)
    return int(match.group(1)) if match else 73


def encoder(key: int):
    """The encoded stream: every byte plus twice the key byte, modulo 256."""
    return lambda text: bytes((b + 2 * key) % 256 for b in text)


def write(folder: pathlib.Path, seeds: dict[str, bytes]) -> None:
    """Makes the folder hold exactly the seeds."""
    folder.mkdir(parents=True, exist_ok=True)
    for stale in folder.iterdir():
        if stale.name not in seeds:
            stale.unlink()
    for name, data in seeds.items():
        (folder / name).write_bytes(data)
    print(f"{folder}: {len(seeds)} files")

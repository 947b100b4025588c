"""The scale simulator's tool (scalesim_tool) as the end-to-end scripts drive it: the totals file it
serves from its folder, reloaded on SIGHUP, and the log where it lists what it was asked."""
import os
import signal
import struct

from atspi_driver import wait_for


def summary(totals):
    """summary.dat as the scale keeps it: 28 bytes a product, little-endian."""
    out = b""
    for plu, (weight, count) in sorted(totals.items()):
        out += struct.pack("<iHH", plu, 0, 0) + weight.to_bytes(6, "little") + struct.pack("<H", count)
        out += (weight * 10).to_bytes(6, "little") + struct.pack("<H", count * 10) + bytes([26, 3, 14, 9])
    return out


class Scale:
    """One running simulator: its folder, its process id and its log."""

    def __init__(self, folder, pid, log):
        self.folder, self.pid, self.log = folder, int(pid), log

    def lines(self, prefix):
        with open(self.log, encoding="utf-8") as f:
            return [line.strip() for line in f if line.startswith(prefix)]

    def serve(self, totals):
        """Puts new totals into the scale's folder and waits until the scale serves them."""
        served = len(self.lines("served"))
        with open(os.path.join(self.folder, "summary.dat"), "wb") as f:
            f.write(summary(totals))
        os.kill(self.pid, signal.SIGHUP)
        wait_for("the scale's new totals", lambda: True if len(self.lines("served")) > served else None)

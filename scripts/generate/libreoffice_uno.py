"""Drives a headless LibreOffice through UNO for the fixture generators that save
copies with options the command line lacks (passwords, encryption types):

    with office(work) as desktop:
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))

office starts soffice with a profile of its own under work, listening on a pipe,
answers the desktop once it listens, and ends the office when the block ends.
"""
import contextlib
import os
import subprocess
import time

import uno
from com.sun.star.beans import NamedValue, PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def named(name, value):
    v = NamedValue()
    v.Name, v.Value = name, value
    return v


def _connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):
        try:
            return resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
        except Exception:  # noqa: BLE001 - not listening yet
            time.sleep(0.5)
    raise SystemExit("LibreOffice did not start")


@contextlib.contextmanager
def office(work):
    pipe = f"tessivo_uno_{os.getpid()}"
    process = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
                                f"-env:UserInstallation={uno.systemPathToFileUrl(os.path.join(work, 'profile'))}",
                                f"--accept=pipe,name={pipe};urp;"], stderr=subprocess.DEVNULL)
    try:
        ctx = _connect(pipe)
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        yield desktop
        try:
            desktop.terminate()
        except Exception:  # noqa: BLE001 - the bridge goes down with the office
            pass
        process.wait(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()

// When files run side by side, each file's players get a desktop of their own (X server and
// session bus), started before the file's first test and stopped after its last.
import { afterAll } from "vitest";
import { startOwnDesktop } from "./fixtures/own-desktop";

if (process.env.RIVO_E2E_PASS === "together") {
  const desktop = await startOwnDesktop();
  process.env.DISPLAY = desktop.display;
  process.env.DBUS_SESSION_BUS_ADDRESS = desktop.busAddress;
  afterAll(() => desktop.stop());
}

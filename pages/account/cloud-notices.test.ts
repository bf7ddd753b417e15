import { describe, expect, it } from "vitest";
import { failureReason } from "./cloud-notices";

describe("a cloud failure in the coach's words", () => {
  it.each([
    [
      "an interrupted resumable upload",
      new Error(
        "tus: failed to resume upload, caused by [object XMLHttpRequestProgressEvent], originated from request (method: HEAD, url: http://x, response code: n/a)",
      ),
      "the connection to the cloud was lost; try again",
    ],
    [
      "a fetch that never reached the cloud",
      new TypeError("Load failed"),
      "the connection to the cloud was lost; try again",
    ],
    [
      "an expired login",
      { code: "PGRST303", message: "JWT expired" },
      "your login ran out; log in again",
    ],
    [
      "a file over the bucket's size",
      { message: "The object exceeded the maximum allowed size" },
      "the file is larger than the cloud takes",
    ],
    [
      "a type the bucket refuses",
      { message: "mime type audio/x-aiff is not supported" },
      "the cloud does not take this kind of audio file",
    ],
    [
      "a refusal by the access rules",
      { code: "42501", message: "new row violates row-level security policy" },
      "the cloud refused it for this account",
    ],
    [
      "the service's own readable words",
      { message: "The storage is not available." },
      "The storage is not available",
    ],
    ["nothing said at all", { message: "  " }, "the cloud did not answer"],
  ])("%s", (_case, error, reason) => {
    expect(failureReason(error)).toBe(reason);
  });
});

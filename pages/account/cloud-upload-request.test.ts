import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { replaceClientSource, type BackendClient } from "./client";
import { cloudNotices, dismissCloudNotices } from "./cloud-notices";
import { cloudPlaylists } from "./cloud-state";
import {
  confirmCloudReplace,
  dismissCloudReplace,
  requestCloudUpload,
  uploadReplaceRequest,
} from "./cloud-upload-request";
import { previewUser, signedInUser } from "./signed-in-user";

const FLOOR = { id: "p1", name: "Floor" };
let restore: () => void;
const upload = vi.fn(async () => ({ ok: true as const }));

beforeEach(() => {
  upload.mockClear();
  dismissCloudNotices();
  dismissCloudReplace();
  cloudPlaylists.value = [];
});
afterEach(() => {
  restore();
  signedInUser.value = null;
});

function arrange(backend: boolean, user: boolean, inCloud: boolean): void {
  restore = replaceClientSource(() => (backend ? ({} as BackendClient) : null));
  signedInUser.value = user ? previewUser : null;
  if (inCloud) cloudPlaylists.value = [{ ...FLOOR, track_order: [], created_at: "" }];
}

describe("Upload to cloud", () => {
  it.each([
    {
      case: "no backend",
      backend: false,
      user: false,
      inCloud: false,
      uploads: 0,
      asks: false,
      notices: 0,
    },
    {
      case: "not logged in",
      backend: true,
      user: false,
      inCloud: false,
      uploads: 0,
      asks: false,
      notices: 1,
    },
    {
      case: "new to the cloud",
      backend: true,
      user: true,
      inCloud: false,
      uploads: 1,
      asks: false,
      notices: 0,
    },
    {
      case: "already in the cloud",
      backend: true,
      user: true,
      inCloud: true,
      uploads: 0,
      asks: true,
      notices: 0,
    },
  ])("$case", ({ backend, user, inCloud, uploads, asks, notices }) => {
    arrange(backend, user, inCloud);
    requestCloudUpload(FLOOR, upload);
    expect(upload).toHaveBeenCalledTimes(uploads);
    expect(uploadReplaceRequest.value).toEqual(asks ? FLOOR : null);
    expect(cloudNotices.value).toHaveLength(notices);
  });

  it.each([
    ["Yes, Replace", () => confirmCloudReplace(upload), 1],
    ["Cancel", dismissCloudReplace, 0],
  ] as const)("replaces the cloud copy only after %s", (_answer, answer, uploads) => {
    arrange(true, true, true);
    requestCloudUpload(FLOOR, upload);
    answer();
    expect(uploadReplaceRequest.value).toBeNull();
    expect(upload).toHaveBeenCalledTimes(uploads);
    if (uploads) expect(upload).toHaveBeenCalledWith(FLOOR.id);
  });
});

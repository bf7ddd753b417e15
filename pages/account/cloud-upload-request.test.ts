import { beforeEach, describe, expect, it, vi } from "vitest";
import { createAccountState, type AccountState } from "./account-state";
import type { BackendClient } from "./client";
import {
  confirmCloudReplace,
  dismissCloudReplace,
  requestCloudUpload,
} from "./cloud-upload-request";
import { previewUser } from "./signed-in-user";

const FLOOR = { id: "p1", name: "Floor" };
let account: AccountState;
const upload = vi.fn(async () => ({ ok: true as const }));

beforeEach(() => {
  upload.mockClear();
});

function arrange(backend: boolean, user: boolean, inCloud: boolean): void {
  const client = backend ? ({} as BackendClient) : null;
  account = createAccountState({ client: () => client });
  account.signedInUser.value = user ? previewUser : null;
  if (inCloud) account.cloudPlaylists.value = [{ ...FLOOR, track_order: [], created_at: "" }];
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
    requestCloudUpload(account, FLOOR, upload);
    expect(upload).toHaveBeenCalledTimes(uploads);
    expect(account.uploadReplaceRequest.value).toEqual(asks ? FLOOR : null);
    expect(account.cloudNotices.value).toHaveLength(notices);
  });

  it.each([
    ["Yes, Replace", () => confirmCloudReplace(account, upload), 1],
    ["Cancel", () => dismissCloudReplace(account), 0],
  ] as const)("replaces the cloud copy only after %s", (_answer, answer, uploads) => {
    arrange(true, true, true);
    requestCloudUpload(account, FLOOR, upload);
    answer();
    expect(account.uploadReplaceRequest.value).toBeNull();
    expect(upload).toHaveBeenCalledTimes(uploads);
    if (uploads) expect(upload).toHaveBeenCalledWith(FLOOR.id);
  });
});

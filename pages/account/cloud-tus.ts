// Large audio goes up through the service's resumable upload: in 6 MB pieces, so a dropped
// connection costs one piece and a retry of the same track carries on where it stopped.
import { Upload } from "tus-js-client";

/** The service takes pieces of exactly this size for resumable uploads. */
export const RESUMABLE_CHUNK_BYTES = 6 * 1024 * 1024;

export interface ResumableTarget {
  /** The backend project's address. */
  backendUrl: string;
  /** Asked before every piece: a long upload outlives one sign-in token. */
  accessToken(): Promise<string>;
  bucket: string;
  path: string;
  file: File;
  contentType: string;
}

export type ResumableUpload = (target: ResumableTarget) => Promise<void>;

export const resumableUpload: ResumableUpload = (target) =>
  new Promise<void>((resolve, reject) => {
    const upload = new Upload(target.file, {
      endpoint: `${target.backendUrl.replace(/\/+$/, "")}/storage/v1/upload/resumable`,
      headers: { "x-upsert": "true" },
      metadata: {
        bucketName: target.bucket,
        objectName: target.path,
        contentType: target.contentType,
        cacheControl: "3600",
      },
      chunkSize: RESUMABLE_CHUNK_BYTES,
      retryDelays: [0, 3000, 5000, 10000],
      uploadDataDuringCreation: true,
      removeFingerprintOnSuccess: true,
      // Keyed by where the file goes: the same file in two playlists is two uploads.
      fingerprint: async () => `rivo-cloud:${target.bucket}/${target.path}:${target.file.size}`,
      onBeforeRequest: async (request) => {
        request.setHeader("authorization", `Bearer ${await target.accessToken()}`);
      },
      // A piece refused for a token that ran out goes again with a fresh one.
      onShouldRetry: (error) => {
        const status = error.originalResponse?.getStatus() ?? 0;
        return status < 400 || status >= 500 || [401, 403, 409, 423].includes(status);
      },
      onError: reject,
      onSuccess: () => resolve(),
    });
    void upload.findPreviousUploads().then(
      (previous) => {
        if (previous[0]) upload.resumeFromPreviousUpload(previous[0]);
        upload.start();
      },
      () => upload.start(),
    );
  });

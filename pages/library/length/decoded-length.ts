// The web view's audio engine decodes a file to learn how much sound it really holds.

/** Most music is at this rate, so decoding rarely has to resample. */
const DECODE_RATE = 44100;

export async function decodedSeconds(file: Blob): Promise<number> {
  const context = new OfflineAudioContext(1, 1, DECODE_RATE);
  const buffer = await context.decodeAudioData(await file.arrayBuffer());
  return buffer.length / buffer.sampleRate;
}

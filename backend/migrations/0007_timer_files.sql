-- A routine without music (a timer) keeps its settings in a small file of its own type where a
-- track keeps its audio: the bucket takes that type too, so a playlist with a timer can be saved.
update storage.buckets
set allowed_mime_types = allowed_mime_types || array['application/x-rivo-timer']
where id = 'audio-tracks' and not ('application/x-rivo-timer' = any (allowed_mime_types));

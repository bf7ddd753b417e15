-- The private bucket of the tracks' audio, one folder per coach:
-- {user id}/{playlist id}/{track id}.

insert into storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
values (
  'audio-tracks',
  'audio-tracks',
  false,
  104857600,
  array[
    'audio/mpeg', 'audio/mp3',
    'audio/wav', 'audio/x-wav', 'audio/wave', 'audio/vnd.wave',
    'audio/mp4', 'audio/x-m4a', 'audio/m4a', 'audio/aac', 'audio/x-aac',
    'audio/flac', 'audio/x-flac',
    'audio/ogg', 'audio/opus', 'audio/webm'
  ]
)
on conflict (id) do update set
  public = excluded.public,
  file_size_limit = excluded.file_size_limit,
  allowed_mime_types = excluded.allowed_mime_types;

create policy "coaches read their own audio" on storage.objects
  for select to authenticated using (
    bucket_id = 'audio-tracks' and (storage.foldername(name))[1] = (select auth.uid()::text)
  );
create policy "coaches upload into their own folder" on storage.objects
  for insert to authenticated with check (
    bucket_id = 'audio-tracks' and (storage.foldername(name))[1] = (select auth.uid()::text)
  );
create policy "coaches replace their own audio" on storage.objects
  for update to authenticated
  using (
    bucket_id = 'audio-tracks' and (storage.foldername(name))[1] = (select auth.uid()::text)
  )
  with check (
    bucket_id = 'audio-tracks' and (storage.foldername(name))[1] = (select auth.uid()::text)
  );
create policy "coaches delete their own audio" on storage.objects
  for delete to authenticated using (
    bucket_id = 'audio-tracks' and (storage.foldername(name))[1] = (select auth.uid()::text)
  );

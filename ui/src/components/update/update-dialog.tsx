import { CircleAlertIcon, DownloadIcon, LoaderCircleIcon, SparklesIcon } from 'lucide-react'
import { useMemo, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog'
import { createChannel } from '@/lib/channel'
import { invoke } from '@/lib/invoke'
import {
  type DownloadEvent,
  type UpdateOffer,
  downloadPercent,
  shownNotes,
  shownVersion,
} from './update-offer'

export type UpdateDialogState = 'idle' | 'downloading' | 'installing' | 'restarting' | 'error'

interface UpdateDialogProps {
  open: boolean
  update: UpdateOffer | null
  onClose: () => void
}

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error)
}

/** Offers the new version; downloads and installs it with a progress bar, then restarts. */
export function UpdateDialog({ open, update, onClose }: UpdateDialogProps) {
  const { t } = useTranslation()
  const [state, setState] = useState<UpdateDialogState>('idle')
  const [progress, setProgress] = useState(0)
  const [error, setError] = useState<string | null>(null)
  // Bounded once per offer, not on every progress event's render.
  const version = useMemo(() => update && shownVersion(update.version), [update])
  const notes = useMemo(() => (update?.body ? shownNotes(update.body) : null), [update])

  if (!update) return null
  const busy = state === 'downloading' || state === 'installing' || state === 'restarting'

  const startUpdate = async () => {
    setState('downloading')
    setError(null)
    setProgress(0)
    let received = 0
    let total = 0
    const onEvent = createChannel<DownloadEvent>((message) => {
      if (message.event === 'Started') {
        total = message.data.contentLength ?? 0
      } else if (message.event === 'Progress') {
        received += message.data.chunkLength
        if (total > 0) setProgress(downloadPercent(received, total))
      } else if (message.event === 'Finished') {
        setProgress(100)
        setState('installing')
      }
    })
    try {
      await invoke('plugin:updater|download_and_install', { onEvent, rid: update.rid })
      setState('restarting')
      await invoke('relaunch_app')
    } catch (failure) {
      setState('error')
      setError(failureText(failure))
    }
  }

  const close = (wantOpen: boolean) => {
    if (!wantOpen && !busy) onClose()
  }
  const stateText =
    state === 'downloading'
      ? t('updater.dialog.downloading', { progress })
      : state === 'installing'
        ? t('updater.dialog.installing')
        : t('updater.dialog.restarting')

  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent className="max-w-[28rem] sm:max-w-[28rem]" showCloseButton={!busy}>
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            <SparklesIcon className="text-primary size-5" />
            {t('updater.dialog.title')}
          </DialogTitle>
          <DialogDescription className="wrap-anywhere">
            {t('updater.dialog.description', { version })}
          </DialogDescription>
          <p className="text-muted-foreground text-xs">
            {t('updater.dialog.current_version', { version: update.currentVersion })}
          </p>
        </DialogHeader>

        {notes && (
          <div className="flex flex-col gap-1.5">
            <p className="text-muted-foreground text-xs font-medium">
              {t('updater.dialog.release_notes')}
            </p>
            <div className="bg-muted/30 max-h-40 overflow-y-auto rounded-md border p-2.5 font-mono text-xs break-words whitespace-pre-wrap">
              {notes}
            </div>
          </div>
        )}

        {busy && (
          <div className="flex flex-col gap-2">
            <div className="flex items-center justify-between text-sm">
              <span>{stateText}</span>
              <LoaderCircleIcon className="size-4 animate-spin" />
            </div>
            <div className="bg-secondary h-1.5 w-full overflow-hidden rounded-full">
              <div
                role="progressbar"
                aria-valuemin={0}
                aria-valuemax={100}
                aria-valuenow={progress}
                className="bg-primary h-full transition-all duration-300"
                style={{ width: `${progress}%` }}
              />
            </div>
          </div>
        )}

        {state === 'error' && error && (
          <div
            role="alert"
            className="border-destructive/30 bg-destructive/10 text-destructive flex items-start gap-2 rounded-md border p-2.5 text-xs"
          >
            <CircleAlertIcon className="mt-px size-4 shrink-0" />
            <span className="break-words">{t('updater.dialog.error', { error })}</span>
          </div>
        )}

        <DialogFooter>
          {state === 'idle' && (
            <>
              <Button variant="outline" onClick={onClose}>
                {t('updater.dialog.later')}
              </Button>
              <Button onClick={startUpdate}>
                <DownloadIcon />
                {t('updater.dialog.update_now')}
              </Button>
            </>
          )}
          {state === 'error' && (
            <>
              <Button variant="outline" onClick={onClose}>
                {t('updater.dialog.close')}
              </Button>
              <Button onClick={startUpdate}>{t('updater.dialog.retry')}</Button>
            </>
          )}
          {busy && (
            <Button variant="outline" disabled>
              <LoaderCircleIcon className="animate-spin" />
              {t('updater.dialog.installing')}
            </Button>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  )
}

import { CircleAlertIcon, RefreshCwIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'

/** Shown when `git` or `ghq` cannot be run; Retry starts the page over. */
export function SetupScreen() {
  const { t } = useTranslation()
  return (
    <div className="bg-background text-foreground flex h-screen w-screen items-center justify-center">
      <div className="bg-card text-card-foreground flex w-full max-w-md flex-col items-center gap-4 rounded-lg border p-6 text-center shadow-lg">
        <CircleAlertIcon className="text-destructive size-12" />
        <h1 className="text-xl font-bold">{t('setup.title')}</h1>
        <p className="text-muted-foreground">{t('setup.description')}</p>
        <ul className="text-muted-foreground w-full list-disc pl-6 text-left text-sm">
          <li>{t('setup.ghq_missing')}</li>
          <li>{t('setup.git_missing')}</li>
        </ul>
        <Button className="w-full" onClick={() => window.location.reload()}>
          <RefreshCwIcon />
          {t('setup.retry')}
        </Button>
      </div>
    </div>
  )
}
